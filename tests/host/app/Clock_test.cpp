/*
 * Checks a hand-moved clock by the readings it gives, then puts one behind host::Clock's static
 * calls and takes it out again. The installed clock is shared by the whole process and passed by
 * address, so it has to be removed before the local one goes out of scope.
 */
#include <gtest/gtest.h>

#include "host/app/Clock.h"
#include "host/app/ManualClock.h"

namespace {

double seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6;
}

TEST(ManualClock, TenFramesOfOneSixtiethDoNotDrift) {
    host::ManualClock clock;
    timeval start;
    ASSERT_TRUE(clock.now(start));
    timeval previous = start;
    for (int frame = 0; frame < 10; ++frame) {
        clock.advance(1.0 / 60);
        timeval now;
        ASSERT_TRUE(clock.now(now));
        EXPECT_NEAR(seconds(now) - seconds(previous), 1.0 / 60, 1e-6);
        previous = now;
    }
    // A timeval holds whole microseconds, so each step may round a little; the same tolerance over
    // ten steps shows that the errors do not add up.
    EXPECT_NEAR(seconds(previous) - seconds(start), 10.0 / 60, 1e-6);
}

TEST(ManualClock, MovesBackwardsAndFailsOnRequest) {
    host::ManualClock clock(5.0);
    clock.advance(-0.25);
    timeval now;
    ASSERT_TRUE(clock.now(now));
    // 5.0 - 0.25 = 4.75 s, which is 4 whole seconds and 750000 microseconds.
    EXPECT_EQ(now.tv_sec, 4);
    EXPECT_EQ(now.tv_usec, 750000);

    clock.setFailing(true);
    timeval untouched{123, 456};
    EXPECT_FALSE(clock.now(untouched));
    EXPECT_EQ(untouched.tv_sec, 123);
    EXPECT_EQ(untouched.tv_usec, 456);
}

TEST(Clock, InstalledClockIsCurrentUntilRemoved) {
    host::ManualClock manual(42.5);
    host::Clock::install(&manual);
    double now = 0;
    ASSERT_TRUE(host::Clock::nowSeconds(now));
    EXPECT_DOUBLE_EQ(now, 42.5);
    manual.setFailing(true);
    EXPECT_FALSE(host::Clock::nowSeconds(now));

    host::Clock::install(nullptr);
    EXPECT_NE(&host::Clock::current(), &manual);
    double first = 0;
    double second = 0;
    ASSERT_TRUE(host::Clock::nowSeconds(first));
    ASSERT_TRUE(host::Clock::nowSeconds(second));
    EXPECT_GE(second, first);
}

}  // namespace
