#include <benchmark/benchmark.h>

#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "scene/Node.h"

using namespace fern;

namespace {

constexpr int kSequences = 10000;
// Long enough that no sequence ends while it is measured.
constexpr float kLongDuration = 1e6f;

// One step of 10k move-then-fade sequences, one per node: half of them still moving, half already
// fading, so both the move and the fade update and the sequence's split are on the measured path.
void BM_MoveThenFadeSequences(benchmark::State& state) {
    auto* manager = new ActionManager;
    for (int i = 0; i < kSequences; ++i) {
        auto* node = new Node;
        const float moveDuration = i % 2 ? 0.01f : kLongDuration;
        manager->addAction(
            Sequence::create(MoveBy::create(moveDuration, Vec2(100, 50)), FadeTo::create(kLongDuration, 0)),
            node, false);
        node->release();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The first step of each sequence counts no time; the second takes the short moves into their fade.
    manager->update(1.0f / 60);
    manager->update(1.0f / 60);

    for (auto _ : state) manager->update(1.0f / 60);

    state.counters["ns_per_action"] = benchmark::Counter(
        kSequences, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    manager->release();
}
BENCHMARK(BM_MoveThenFadeSequences);

}  // namespace
