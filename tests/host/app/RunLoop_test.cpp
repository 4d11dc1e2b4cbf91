/*
 * Steps the main run loop by hand, one queue drain, timer pass or event pass at a time, and checks
 * what each pass runs. The timer fixture installs a clock that moves just when a test advances it,
 * so due times can be checked against plain numbers; the last two tests enter run() and need a
 * stop() from elsewhere to return. The loop, its queue and its timers are reached through one
 * shared instance and callbacks hold references to test locals, so repeating timers are
 * invalidated before a test ends.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/app/Application.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/app/Timer.h"
#include "host/views/Screen.h"

namespace {

TEST(MainQueue, FunctionsFromOtherThreadsRunOnTheMainThreadAtDrain) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            host::dispatchMain([&, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
    });
    // The join puts all three functions in the queue before the drain starts; the empty list after
    // it shows that posting alone ran nothing on the worker.
    worker.join();
    EXPECT_TRUE(order.empty());

    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (const auto& id : ranOn) EXPECT_EQ(id, mainThread);
}

TEST(MainQueue, FunctionPostedDuringDrainWaitsForTheNextDrain) {
    int runs = 0;
    host::dispatchMain([&] {
        ++runs;
        // This is posted while the drain is under way. A drain that went on until the queue was
        // empty would give 2 at the first check, and a function that posts itself again would
        // never let it end.
        host::dispatchMain([&] { ++runs; });
    });
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(runs, 1);
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(runs, 2);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { host::Clock::install(&clock); }
    // Taken out here because the clock is a member of the fixture, and the run loop must not keep
    // a pointer to it once the fixture is destroyed.
    void TearDown() override { host::Clock::install(nullptr); }
    host::ManualClock clock;
};

TEST_F(TimerTest, RepeatingTimerFiresOncePerIntervalAndSkipsMissedFires) {
    int fires = 0;
    auto timer = host::Timer::scheduled(0.5, true, [&](host::Timer&) { ++fires; });
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 0);
    clock.advance(0.5);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);

    // A stall of several intervals gives one fire, then the old schedule goes on.
    clock.advance(1.75);  // now 2.25 s after scheduling
    // Fires were due at 1.0, 1.5 and 2.0 s; one fire stands for all three.
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 2);
    // Now 2.45 s. A timer that counted its interval from the late fire at 2.25 s would next be due
    // at 2.75 s and miss the 2.5 s fire checked below.
    clock.advance(0.2);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 2);
    clock.advance(0.05);  // 2.5 s: on the grid
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 3);
    timer->invalidate();
}

TEST_F(TimerTest, OneShotTimerFiresOnceAndInvalidatesItself) {
    int fires = 0;
    auto timer = host::Timer::scheduled(0.1, false, [&](host::Timer&) { ++fires; });
    clock.advance(1.0);
    host::RunLoop::main().fireTimers();
    clock.advance(1.0);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(TimerTest, InvalidatingInsideItsCallbackStopsIt) {
    int fires = 0;
    // With just a weak pointer held here, the timer lives on through the run loop's own reference
    // until it fires, and expires once the loop drops it.
    std::weak_ptr<host::Timer> weak = host::Timer::scheduled(0.1, true, [&](host::Timer& self) {
        ++fires;
        self.invalidate();
    });
    clock.advance(0.1);
    host::RunLoop::main().fireTimers();
    clock.advance(0.1);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(weak.expired()) << "the run loop lets go of an invalidated timer";
}

TEST_F(TimerTest, ZeroIntervalIsRaisedToTheMinimum) {
    int fires = 0;
    auto timer = host::Timer::scheduled(0, true, [&](host::Timer&) { ++fires; });
    EXPECT_DOUBLE_EQ(timer->interval(), host::Timer::kMinimumInterval);
    // Far more than one minimum interval passes, and still a single fire comes of it.
    clock.advance(1.0);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);
    timer->invalidate();
}

TEST_F(TimerTest, UnreadableClockFiresNothing) {
    int fires = 0;
    auto timer = host::Timer::scheduled(0.1, true, [&](host::Timer&) { ++fires; });
    clock.advance(1.0);
    // The fire is overdue by now, and a failed reading must put it off without using it up: the
    // pass after the clock recovers delivers it.
    clock.setFailing(true);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 0);
    clock.setFailing(false);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(fires, 1);
    timer->invalidate();
}

TEST(RunLoop, RunReturnsWhenStoppedFromTheMainQueue) {
    int passes = 0;
    auto timer = host::Timer::scheduled(0.001, true, [&](host::Timer&) {
        // The stop goes through the queue, so run() returns just if it drains the queue between
        // timer passes. More fires may come before the drain, hence "at least 3" below.
        if (++passes == 3) host::dispatchMain([] { host::RunLoop::main().stop(); });
    });
    host::RunLoop::main().run();
    EXPECT_GE(passes, 3);
    timer->invalidate();
}

// The loop idles between refreshes; stopped there, it must leave SDL's queue as a pass would, so that
// what arrives next is handled at the next pass and not one later.
TEST(RunLoop, AnEventAfterAnIdleWaitIsHandledAtTheNextPass) {
    ASSERT_TRUE(host::Screen::main().startVideo());
    std::thread stopper([] {
        // Long enough for the loop to have reached its idle wait, so the stop comes from another
        // thread while the loop sleeps.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        host::RunLoop::main().stop();
    });
    host::RunLoop::main().run();
    stopper.join();

    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&background);
    host::RunLoop::main().processEvents();
    EXPECT_TRUE(host::Application::shared().isInBackground());
}

}  // namespace
