/*
 * Readings go through one process-wide pointer: null means the monotonic system clock, anything
 * else is the installed clock. `nowSeconds` reads through the same pointer as a direct caller of
 * `current`, so an installed clock governs both.
 */
#include "host/app/Clock.h"

#include <atomic>
#include <ctime>

#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

class SystemClock : public Clock {
public:
    bool now(timeval& out) const override {
        timespec ts;
        if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
        out.tv_sec = ts.tv_sec;
        out.tv_usec = ts.tv_nsec / 1000;
        return true;
    }
};

const SystemClock systemClock;
std::atomic<const Clock*> installed{nullptr};

}  // namespace

const Clock& Clock::current() {
    // Loaded once, so an install on another thread cannot make the pointer null between the test
    // and the dereference.
    const Clock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void Clock::install(const Clock* clock) {
    installed.store(clock, std::memory_order_release);
}

namespace {
const LaunchStepRegistration s_launchStep(LaunchStep::CLOCK, [] { Clock::install(nullptr); });
}  // namespace

bool Clock::nowSeconds(double& out) {
    timeval tv;
    if (!current().now(tv)) return false;
    out = static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    return true;
}

}  // namespace host
