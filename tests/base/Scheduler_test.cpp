/*
 * Steps a Scheduler by hand with chosen deltas and checks what ran, in which order and with which
 * delta. Two kinds of work are covered: per-frame callbacks, which run by priority from their
 * first step on, and interval timers, whose first step only arms them. Probe is a timer target
 * that logs its calls and can run a hook inside them, so many tests change the schedule from
 * within a running step. The last test posts functions from another thread and finds them run at
 * the end of the next step.
 */
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace fern;

namespace {

// A timer target that, like a node, takes its timers and update with it when it goes.
class Probe : public Ref {
public:
    explicit Probe(Scheduler* scheduler, bool* destroyed = nullptr)
        : _scheduler(scheduler), _destroyed(destroyed) {}
    // Takes its timers out before the object goes, so the scheduler must still exist whenever a
    // probe dies.
    ~Probe() override {
        _scheduler->unscheduleAllForTarget(this);
        if (_destroyed) *_destroyed = true;
    }

    void tick(float dt) {
        ticks.push_back(dt);
        // Comes after the logging because the hook may release this probe, and nothing touches a
        // member once it has returned.
        if (onTick) onTick(dt);
    }
    void tock(float dt) {
        tocks.push_back(dt);
        if (onTock) onTock(dt);
    }
    void update(float dt) { updates.push_back(dt); }

    std::vector<float> ticks, tocks, updates;
    std::function<void(float)> onTick, onTock;

private:
    Scheduler* _scheduler;
    bool* _destroyed;
};

const ScheduleSelector kTick = static_cast<ScheduleSelector>(&Probe::tick);
const ScheduleSelector kTock = static_cast<ScheduleSelector>(&Probe::tock);

class SchedulerTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local probes are gone; their destructors still call the
    // scheduler.
    ~SchedulerTest() override { scheduler->release(); }

    // Registers a per-frame callback that records its name into calls.
    void perFrame(void* target, const std::string& name, int priority, bool paused = false) {
        scheduler->schedulePerFrame([this, name](float) { calls.push_back(name); }, target, priority, paused);
    }

    Scheduler* scheduler = new Scheduler;
    std::vector<std::string> calls;
    // Only the addresses matter: a per-frame target is a key that identifies the entry, and is not
    // called.
    int targets[8] = {};
};

TEST_F(SchedulerTest, PerFrameCallbacksRunByPriorityAndRegistrationOrderSkippingPausedTargets) {
    perFrame(&targets[0], "1", 1);
    perFrame(&targets[1], "0a", 0);
    perFrame(&targets[2], "-1a", -1);
    perFrame(&targets[3], "-5", -5);
    perFrame(&targets[4], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[5], "0b", 0);
    perFrame(&targets[6], "-1b", -1);
    perFrame(&targets[7], "2", 2, true);

    scheduler->pauseTarget(&targets[2]);
    scheduler->update(0.1f);
    // Lower priorities run first and equal ones in order of registration, so "1" was registered
    // first and runs last. The two missing names are the target paused just above and the one
    // registered as paused.
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "-5", "-1b", "0a", "0b", "1"}));

    calls.clear();
    scheduler->resumeTarget(&targets[2]);
    scheduler->resumeTarget(&targets[7]);
    scheduler->update(0.1f);
    // Pausing does not cost a target its place: "-1a" is back in front of "-1b".
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "-5", "-1a", "-1b", "0a", "0b", "1", "2"}));
}

TEST_F(SchedulerTest, UnscheduleAllStopsEvenTheSystemPriorityWhileAMinimumPriorityKeepsLowerOnes) {
    perFrame(&targets[0], "system", Scheduler::PRIORITY_SYSTEM);
    perFrame(&targets[1], "-1", -1);
    perFrame(&targets[2], "0", 0);
    perFrame(&targets[3], "1", 1);
    Probe probe(scheduler);
    scheduler->schedule(kTick, &probe, 0, false);

    // Removes priorities 0 and above, so "0" and "1" go while "-1" and "system" stay. The timer,
    // which has no priority, goes as well.
    scheduler->unscheduleAllWithMinPriority(0);
    scheduler->update(0.1f);
    // A second step is needed because a timer never fires in its first one; after a single step
    // the empty ticks would prove nothing.
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "-1", "system", "-1"}));
    EXPECT_TRUE(probe.ticks.empty());

    calls.clear();
    scheduler->unscheduleAll();
    scheduler->update(0.1f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SchedulerTest, ScheduleUpdateCallsTheTargetsUpdateWithTheScaledDelta) {
    Probe probe(scheduler);
    scheduler->scheduleUpdate(&probe, 0, false);
    scheduler->schedule(kTick, &probe, 0, false);
    scheduler->setTimeScale(0.5f);
    scheduler->update(0.2f);
    scheduler->update(0.2f);
    // 0.2 times the scale 0.5 is 0.1. Halving is exact in binary floating point, so the values can
    // be compared without a tolerance. The timer logs one value fewer because it spends the first
    // step arming.
    EXPECT_EQ(probe.updates, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(probe.ticks, (std::vector<float>{0.1f}));
}

struct TimerCase {
    const char* name;
    float interval;
    // Firings after the first one: 0 fires once, 2 fires three times.
    unsigned int repeat;
    float delay;
    // Deltas passed to update, one per step; the first only arms the timer.
    std::vector<float> steps;
    // Deltas the timer must report, one per firing, which can be several within one step.
    std::vector<float> fires;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class TimerTable : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, FiresWithTheExpectedDeltasAndThenStops) {
    const TimerCase& c = GetParam();
    Probe probe(scheduler);
    scheduler->schedule(kTick, &probe, c.interval, c.repeat, c.delay, false);
    for (float dt : c.steps) scheduler->update(dt);
    // Must be an ASSERT: the loop below indexes ticks by the size of fires.
    ASSERT_EQ(probe.ticks.size(), c.fires.size());
    for (size_t i = 0; i < c.fires.size(); ++i) EXPECT_NEAR(probe.ticks[i], c.fires[i], 1e-5f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, TimerTable,
    ::testing::Values(
        // The first step only arms, then 1.0 of delay fires with dt 1.0, then every 0.5, repeat + 1 times.
        TimerCase{"DelayThenRepeat", 0.5f, 2, 1.0f, std::vector<float>(16, 0.25f), {1.0f, 0.5f, 0.5f}},
        TimerCase{"ArmingStepDoesNotCount", 1.0f, REPEAT_FOREVER, 0, {5.0f, 0.5f, 0.5f}, {1.0f}},
        TimerCase{"LongFrameFiresPerInterval", 0.1f, REPEAT_FOREVER, 0, {0, 0.35f}, {0.1f, 0.1f, 0.1f}},
        TimerCase{"RemainderIsCarried", 0.1f, REPEAT_FOREVER, 0, {0, 0.35f, 0.06f}, {0.1f, 0.1f, 0.1f, 0.1f}},
        TimerCase{"RemainderBelowInterval", 0.1f, REPEAT_FOREVER, 0, {0, 0.35f, 0.04f}, {0.1f, 0.1f, 0.1f}},
        TimerCase{
            "ZeroIntervalFiresOncePerStep", 0, REPEAT_FOREVER, 0, {0.3f, 0.2f, 0.7f, 0}, {0.2f, 0.7f, 0}},
        TimerCase{"RepeatZeroFiresOnce", 0.5f, 0, 0, {0, 1.5f, 0.5f, 0.5f}, {0.5f}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, ReschedulingASelectorOnlyChangesItsInterval) {
    Probe probe(scheduler);
    scheduler->schedule(kTick, &probe, 1.0f, 1, 0, false);
    scheduler->update(0);
    scheduler->update(0.5f);
    // Repeat 1 and no delay stay; the elapsed 0.5 is kept.
    scheduler->schedule(kTick, &probe, 0.25f, REPEAT_FOREVER, 5.0f, false);
    // 0.5 kept plus 0.5 makes 1.0, room for four intervals of 0.25, but the original repeat of 1
    // ends it after two. Had the new delay of 5.0 been taken, there would be no tick at all, as
    // only 1.5 passes from here on.
    scheduler->update(0.5f);
    scheduler->update(1.0f);
    EXPECT_EQ(probe.ticks, (std::vector<float>{0.25f, 0.25f}));
}

TEST_F(SchedulerTest, PausedTargetKeepsItsElapsedTime) {
    Probe probe(scheduler);
    scheduler->schedule(kTick, &probe, 1.0f, false);
    scheduler->update(0);
    scheduler->update(0.5f);
    scheduler->pauseTarget(&probe);
    // None of these 5.0 count. The timer goes on from 0.5, reaches 0.75 without firing and fires
    // at 1.0.
    scheduler->update(5.0f);
    EXPECT_TRUE(probe.ticks.empty());
    scheduler->resumeTarget(&probe);
    scheduler->update(0.25f);
    EXPECT_TRUE(probe.ticks.empty());
    scheduler->update(0.25f);
    EXPECT_EQ(probe.ticks, (std::vector<float>{1.0f}));
}

TEST_F(SchedulerTest, PausedArgumentAppliesOnlyToANewTarget) {
    Probe probe(scheduler);
    scheduler->schedule(kTick, &probe, 0, true);
    // The target exists by now and is paused, so the false given here is ignored and tock stays as
    // silent as tick. Two steps follow, since an unpaused timer would need both to fire.
    scheduler->schedule(kTock, &probe, 0, false);
    scheduler->update(0);
    scheduler->update(0.1f);
    EXPECT_TRUE(probe.ticks.empty());
    EXPECT_TRUE(probe.tocks.empty());
}

TEST_F(SchedulerTest, CallbackTimersAreFoundByKey) {
    int target = 0;
    std::vector<std::string> fired;
    scheduler->schedule([&](float) { fired.push_back("a"); }, &target, 0, false, "a");
    scheduler->schedule([&](float) { fired.push_back("b"); }, &target, 0, false, "b");
    scheduler->update(0);
    scheduler->update(0.1f);
    // Both timers have the same target, so the key alone decides which of them goes.
    scheduler->unschedule("a", &target);
    scheduler->update(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "b"}));
}

// Same-priority re-registration: an already registered target is left where it is when the requested
// priority equals that of the first entry in its list, whatever its own priority.
TEST_F(SchedulerTest, ReRegistrationIsKeptWhenItsListStartsWithTheRequestedPriority) {
    perFrame(&targets[0], "A-5", -5);
    perFrame(&targets[1], "B-1", -1);
    perFrame(&targets[2], "C-3", -3);

    // -4 differs from the head's -5: B is moved.
    perFrame(&targets[1], "B-4", -4);
    scheduler->update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"A-5", "B-4", "C-3"}));

    // -5 equals the head's priority: the old entry stays in place, taking only the paused flag.
    calls.clear();
    perFrame(&targets[1], "B-5", -5, true);
    scheduler->update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"A-5", "C-3"}));
    // Brings back the old callback in its old place between A and C; "B-5" is never recorded.
    scheduler->resumeTarget(&targets[1]);
    calls.clear();
    scheduler->update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"A-5", "B-4", "C-3"}));
}

TEST_F(SchedulerTest, PerFrameCallbacksMayUnscheduleThemselvesOthersOrEverything) {
    Probe* later = new Probe(scheduler);
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("self");
            scheduler->unscheduleUpdate(&targets[0]);
            // Removed while the walk holds it: it still finishes and is gone at the end of the step.
            calls.push_back("self done");
        },
        &targets[0], -1, false);
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("remover");
            scheduler->unscheduleUpdate(later);
        },
        &targets[1], 0, false);
    scheduler->scheduleUpdate(later, 1, false);
    perFrame(&targets[2], "last", 2);

    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // later has priority 1 and is removed by the callback at 0 before its turn, so it never
    // updates. The second step lacks "self", and "last" runs in both: a removal must not make the
    // walk skip the entries behind it.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "self done", "remover", "last", "remover", "last"}));
    EXPECT_TRUE(later->updates.empty());
    later->release();

    calls.clear();
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("all");
            scheduler->unscheduleAll();
        },
        &targets[3], 1, false);
    scheduler->schedulePerFrame([&](float) { calls.push_back("after"); }, &targets[4], 1, false);
    bool timedDestroyed = false;
    Probe* timed = new Probe(scheduler, &timedDestroyed);
    scheduler->schedule(kTick, timed, 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // "after" has the same priority as "all" but was registered later, and "last" has a higher
    // one, so both are cut off in the same step. The second step runs nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "all"}));
    EXPECT_TRUE(timed->ticks.empty());
    timed->release();
    // The scheduler keeps no reference once everything is unscheduled, so the test's own release
    // is the last.
    EXPECT_TRUE(timedDestroyed);
}

TEST_F(SchedulerTest, UnscheduleAndRescheduleInOneStepKeepsTheEntryActive) {
    perFrame(&targets[1], "target", 1);
    scheduler->schedulePerFrame(
        [&](float) {
            scheduler->unscheduleUpdate(&targets[1]);
            // The entry is only marked for removal at this point, and registering it again revives
            // it as it was. The new callback is dropped, so "replacement" never shows up.
            perFrame(&targets[1], "replacement", 5);
        },
        &targets[0], 0, false);
    scheduler->update(0.1f);
    // Without its meddler the second step shows what the first one left behind: the entry with its
    // original callback.
    scheduler->unscheduleUpdate(&targets[0]);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"target", "target"}));
}

TEST_F(SchedulerTest, EntryRegisteredDuringAStepIsReachedOnlyIfTheWalkHasNotPassedIt) {
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("alone");
            // The walk is already at the last entry when this one is put behind it, so it has to
            // wait for the next step.
            perFrame(&targets[1], "added behind a last entry", 0);
        },
        &targets[0], 0, false);
    scheduler->update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"alone"}));

    calls.clear();
    scheduler->unscheduleAll();
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("first");
            // Goes behind "second", which the walk has yet to reach, so the new entry still runs
            // in this step.
            perFrame(&targets[3], "added", 0);
        },
        &targets[0], 0, false);
    perFrame(&targets[2], "second", 0);
    scheduler->update(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfStopsFiringAndTheNextTimerStillRuns) {
    Probe probe(scheduler);
    probe.onTick = [&](float) { scheduler->unschedule(kTick, &probe); };
    scheduler->schedule(kTick, &probe, 0.25f, false);
    scheduler->schedule(kTock, &probe, 0.25f, false);
    scheduler->update(0);
    // A frame long enough for three firings.
    scheduler->update(0.75f);
    scheduler->update(0.75f);
    EXPECT_EQ(probe.ticks.size(), 1u);
    // Each long frame holds three intervals, so tock fires 3 + 3 times. tick stops after its first
    // firing, with two more still due in that frame.
    EXPECT_EQ(probe.tocks.size(), 6u);
}

TEST_F(SchedulerTest, TimerWhoseTargetIsDestroyedInItsTriggerFiresNoMore) {
    bool destroyed = false;
    Probe* doomed = new Probe(scheduler, &destroyed);
    Probe other(scheduler);
    // Kept outside the probe, whose own ticks are gone by the time the count is checked.
    int doomedTicks = 0;
    doomed->onTick = [&](float) {
        ++doomedTicks;
        // Drops the last reference held by the test, so the destructor unschedules both of its
        // timers while one of them is firing. The run must then go on to the next target, whose
        // three firings are checked below.
        doomed->release();
    };
    scheduler->schedule(kTick, doomed, 0.25f, false);
    scheduler->schedule(kTock, doomed, 0.25f, false);
    scheduler->schedule(kTick, &other, 0.25f, false);
    scheduler->update(0);
    scheduler->update(0.75f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(doomedTicks, 1);
    EXPECT_EQ(other.ticks.size(), 3u);
}

TEST_F(SchedulerTest, TimerMayUnscheduleEarlierTimersOtherTargetsOrEverything) {
    Probe first(scheduler), second(scheduler);
    bool thirdDestroyed = false;
    Probe* third = new Probe(scheduler, &thirdDestroyed);
    // first.tock removes first.tick (already run this step) and all of second.
    first.onTock = [&](float) {
        // Taking out a timer in front of the running one shifts the rest of the list; "after" must
        // still run, and only once.
        scheduler->unschedule(kTick, &first);
        scheduler->unscheduleAllForTarget(&second);
    };
    scheduler->schedule(kTick, &first, 0, false);
    scheduler->schedule(kTock, &first, 0, false);
    scheduler->schedule([&](float) { calls.push_back("after tock"); }, &first, 0, false, "after");
    scheduler->schedule(kTick, &second, 0, false);
    scheduler->schedule(kTick, third, 0, false);
    scheduler->update(0);
    scheduler->update(0.1f);
    EXPECT_EQ(first.ticks.size(), 1u);
    EXPECT_EQ(first.tocks.size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{"after tock"}));
    EXPECT_TRUE(second.ticks.empty());
    EXPECT_EQ(third->ticks.size(), 1u);

    // Everything goes from inside a trigger, the running target's element included.
    third->onTick = [&](float) { scheduler->unscheduleAll(); };
    scheduler->schedule(kTick, &second, 0, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // In the first of the two steps first.tock and third.tick each run once more, going from 1 to
    // 2; the second step finds nothing left.
    EXPECT_EQ(third->ticks.size(), 2u);
    EXPECT_EQ(first.tocks.size(), 2u);
    EXPECT_TRUE(second.ticks.empty());
    third->release();
    EXPECT_TRUE(thirdDestroyed);
}

TEST_F(SchedulerTest, TargetEmptiedAndRefilledDuringItsRunKeepsTheNewTimer) {
    Probe probe(scheduler);
    probe.onTick = [&](float) {
        // The target is left without timers in the middle of its own run and gets a new one
        // straight away, so it must not be dropped as empty when the run ends.
        scheduler->unscheduleAllForTarget(&probe);
        scheduler->schedule(kTock, &probe, 0, false);
    };
    scheduler->schedule(kTick, &probe, 0, false);
    scheduler->update(0);
    scheduler->update(0.1f);
    scheduler->update(0.2f);
    EXPECT_EQ(probe.ticks, (std::vector<float>{0.1f}));
    // tock was added in the 0.1 step and only arms in the 0.2 step, so its first firing reports
    // 0.3.
    EXPECT_TRUE(probe.tocks.empty());
    scheduler->update(0.3f);
    EXPECT_EQ(probe.tocks, (std::vector<float>{0.3f}));
}

TEST_F(SchedulerTest, FunctionsPostedFromAnotherThreadRunOnceInOrderInTheNextStep) {
    perFrame(&targets[0], "update", 0);
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            // i is copied because the loop variable is gone when the function runs; the fixture
            // and its calls outlive the thread.
            scheduler->performFunctionInMainThread([&, i] {
                calls.push_back("posted " + std::to_string(i));
                // Posted while the queue runs: waits for the following step.
                if (i == 2) scheduler->performFunctionInMainThread([&] { calls.push_back("re-posted"); });
            });
        }
    });
    // Joining first puts all three posts before the next step, and calls is still empty since
    // posting only queues.
    poster.join();
    EXPECT_TRUE(calls.empty());

    scheduler->update(0.1f);
    // Posted functions run after the per-frame callbacks of the same step, in the order they were
    // posted.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "posted 0", "posted 1", "posted 2"}));
    scheduler->update(0.1f);
    EXPECT_EQ(calls.back(), "re-posted");
    scheduler->update(0.1f);
    // "update" is last again, so the re-posted function has run once and left the queue.
    EXPECT_EQ(calls.back(), "update");
}

}  // namespace
