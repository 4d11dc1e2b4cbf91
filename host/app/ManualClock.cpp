/*
 * Seconds are rounded to whole nanoseconds on the way in and cut to microseconds only in the
 * reading, so the stored time keeps what a read drops.
 */
#include "host/app/ManualClock.h"

#include <cmath>

namespace host {

ManualClock::ManualClock(double startSeconds) : _nanoseconds(std::llround(startSeconds * 1e9)) {}

bool ManualClock::now(timeval& out) const {
    if (_failing) return false;
    out.tv_sec = static_cast<time_t>(_nanoseconds / 1000000000);
    out.tv_usec = static_cast<suseconds_t>((_nanoseconds % 1000000000) / 1000);
    return true;
}

void ManualClock::advance(double seconds) {
    _nanoseconds += std::llround(seconds * 1e9);
}

}  // namespace host
