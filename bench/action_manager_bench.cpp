/*
 * Times one ActionManager update over 10,000 nodes that each run one action that never reports
 * being done, so no iteration has less work than the one before.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "scene/Node.h"

using namespace fern;

namespace {

constexpr int kActions = 10000;

class Endless : public FiniteTimeAction {
public:
    Endless() = default;
    bool isDone() const override { return false; }
    void step(float dt) override { elapsed += dt; }
    float elapsed = 0;
};

// One step of an action manager running 10k actions, one per node.
void BM_ActionManagerUpdate(benchmark::State& state) {
    auto* manager = new ActionManager;
    for (int i = 0; i < kActions; ++i) {
        auto* node = new Node;
        auto* action = new Endless;
        manager->addAction(action, node, false);
        action->release();
        node->release();
    }

    for (auto _ : state) manager->update(1.0f / 60);

    // The counter is the time per iteration divided by the action count, in seconds: a 1 ms update
    // over 10,000 actions gives 1e-7, printed as 100n.
    state.counters["ns_per_action"] = benchmark::Counter(
        kActions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    manager->release();
}
BENCHMARK(BM_ActionManagerUpdate);

}  // namespace
