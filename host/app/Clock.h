#pragma once

#include <sys/time.h>

namespace host {

// Where the platform's notion of "now" comes from. The process uses the system's monotonic clock
// unless another clock is installed (tests install a ManualClock to run frames without sleeping).
class Clock {
public:
    virtual ~Clock() = default;

    // Writes the time since an arbitrary fixed start, gettimeofday-style; false when the clock cannot
    // be read, leaving `out` untouched.
    virtual bool now(timeval& out) const = 0;

    // The clock in force for the whole process.
    static const Clock& current();
    // Installs `clock` (not owned; it must outlive its installation); nullptr restores the system clock.
    static void install(const Clock* clock);

    // Seconds as one number, for deadlines; false when the clock cannot be read.
    static bool nowSeconds(double& out);
};

}  // namespace host
