#include "host/app/ManualClock.h"

#include <cmath>

namespace host {

ManualClock::ManualClock(double startSeconds) : nanoseconds_(std::llround(startSeconds * 1e9)) {}

bool ManualClock::now(timeval& out) const {
    if (failing_) return false;
    out.tv_sec = static_cast<time_t>(nanoseconds_ / 1000000000);
    out.tv_usec = static_cast<suseconds_t>((nanoseconds_ % 1000000000) / 1000);
    return true;
}

void ManualClock::advance(double seconds) {
    nanoseconds_ += std::llround(seconds * 1e9);
}

}  // namespace host
