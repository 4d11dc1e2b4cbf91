/*
 * Checks how often the shared caller makes the director draw, with time driven by hand. Each
 * simulated refresh advances a manual clock and then fires the run loop, and a rise in the
 * director's frame total marks a drawn frame. The tests change the animation interval, or start,
 * stop and destroy the caller, and compare which refreshes drew.
 */
#include "platform/ios/FernDirectorCaller.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/DirectorFixtures.h"
#include "base/Director.h"
#include "host/app/Clock.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"

namespace {

using fern::Director;
using fern::FernDirectorCaller;

class FernDirectorCallerTest : public ::testing::Test {
protected:
    void SetUp() override { host::Clock::install(&clock); }
    // The installed clock is a member of this fixture, so it is taken out before it is destroyed.
    void TearDown() override { host::Clock::install(nullptr); }

    // The refreshes (1-based) among the next `count` that produced a frame.
    std::vector<int> framesOver(int count) {
        std::vector<int> framed;
        for (int refresh = 1; refresh <= count; ++refresh) {
            const unsigned int before = director()->getTotalFrames();
            // Time moves before the refresh fires, so each refresh sees a clock one sixtieth of a
            // second later.
            clock.advance(1 / 60.0);
            host::RunLoop::main().refresh();
            if (director()->getTotalFrames() != before) framed.push_back(refresh);
        }
        return framed;
    }

    static Director* director() { return Director::getInstance(); }

    host::ManualClock clock;
    fern_test::TestApplication application;
};

// Lists the refreshes expected to draw. The first is number n, not 1: everyNth(2, 6) gives 2, 4,
// 6.
std::vector<int> everyNth(int n, int count) {
    std::vector<int> refreshes;
    for (int refresh = n; refresh <= count; refresh += n) refreshes.push_back(refresh);
    return refreshes;
}

struct IntervalCase {
    const char* name;
    std::function<void(Director*)> apply;
    // Kept apart from framesEvery because an interval of 0 still draws at every refresh.
    int expectedInterval;
    int framesEvery;
};

TEST_F(FernDirectorCallerTest, AnimationIntervalSetsRefreshesPerFrame) {
    // The rows run in order on one director and build on each other: "resumed" expects 2 because
    // 1/30 s was set before the pause.
    const IntervalCase cases[] = {
        {"1/60 s", [](Director* d) { d->setAnimationInterval(1 / 60.0f); }, 1, 1},
        {"1/30 s", [](Director* d) { d->setAnimationInterval(1 / 30.0f); }, 2, 2},
        {"paused", [](Director* d) { d->pause(); }, 15, 15},
        // Resuming restores the interval kept by the pause.
        {"resumed", [](Director* d) { d->resume(); }, 2, 2},
        // Below one refresh truncates to 0, which the display link runs at every refresh.
        {"1/120 s", [](Director* d) { d->setAnimationInterval(1 / 120.0f); }, 0, 1},
    };
    for (const IntervalCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.apply(director());
        EXPECT_EQ(FernDirectorCaller::sharedDirectorCaller()->interval(), row.expectedInterval);
        // Thirty refreshes leave room for two frames even when paused, at 15 and 30.
        EXPECT_EQ(framesOver(30), everyNth(row.framesEvery, 30));
    }
}

TEST_F(FernDirectorCallerTest, RepeatedStartsLeaveOneDisplayLink) {
    director()->startAnimation();
    FernDirectorCaller::sharedDirectorCaller()->startMainLoop();
    FernDirectorCaller::sharedDirectorCaller()->startMainLoop();
    EXPECT_EQ(framesOver(3), everyNth(1, 3));
}

TEST_F(FernDirectorCallerTest, StoppedOrDestroyedCallerDrawsNothing) {
    director()->startAnimation();
    FernDirectorCaller::sharedDirectorCaller()->stopMainLoop();
    EXPECT_TRUE(framesOver(3).empty());

    FernDirectorCaller::sharedDirectorCaller()->startMainLoop();
    // The loop is running at this point, so destroying the caller has to end it without a separate
    // stop.
    FernDirectorCaller::destroy();
    EXPECT_TRUE(framesOver(3).empty());

    // A new shared caller starts over.
    FernDirectorCaller::sharedDirectorCaller()->startMainLoop();
    EXPECT_EQ(framesOver(2), everyNth(1, 2));
}

TEST_F(FernDirectorCallerTest, RunStartsTheLoopOnlyAfterASuccessfulLaunch) {
    application.launch = [] { return false; };
    // The result is 0 whether or not the launch succeeds, so only the frames tell the two cases
    // apart.
    EXPECT_EQ(application.run(), 0);
    EXPECT_TRUE(framesOver(3).empty());

    application.launch = [] {
        // The interval is set during launch, before the loop starts, and must hold from the first
        // frame: 2, 4, 6.
        director()->setAnimationInterval(1 / 30.0f);
        return true;
    };
    EXPECT_EQ(application.run(), 0);
    EXPECT_EQ(framesOver(6), everyNth(2, 6));
}

}  // namespace
