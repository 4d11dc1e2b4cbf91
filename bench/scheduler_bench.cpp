#include <benchmark/benchmark.h>

#include <vector>

#include "base/Scheduler.h"

using namespace fern;

namespace {

constexpr int kTargets = 10000;

class Ticker : public Ref {
public:
    Ticker() = default;
    void update(float dt) { total += dt; }
    void tick(float dt) { total += dt; }
    float total = 0;
};

// One step of a scheduler holding 10k per-frame updates and 10k timers (one of each per target).
void BM_SchedulerUpdate(benchmark::State& state) {
    auto* scheduler = new Scheduler;
    std::vector<Ticker*> targets;
    for (int i = 0; i < kTargets; ++i) {
        auto* target = new Ticker;
        scheduler->scheduleUpdate(target, 0, false);
        scheduler->schedule(static_cast<ScheduleSelector>(&Ticker::tick), target, 0, false);
        targets.push_back(target);
    }
    scheduler->update(0);  // arms the timers

    for (auto _ : state) scheduler->update(1.0f / 60);

    // Per target: its update and its timer.
    state.counters["ns_per_target"] = benchmark::Counter(
        kTargets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scheduler->release();
    for (Ticker* target : targets) target->release();
}
BENCHMARK(BM_SchedulerUpdate);

}  // namespace
