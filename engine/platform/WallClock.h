#pragma once

#include <sys/time.h>

namespace fern {

// The platform's wall clock, in seconds and microseconds: true and `now` set, or false when the clock
// cannot be read, leaving `now` as it was.
bool readWallClock(timeval& now);

}  // namespace fern
