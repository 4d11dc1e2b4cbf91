/*
 * Fills the time from the host's current clock and returns its result.
 */
#include "platform/WallClock.h"

#include "host/app/Clock.h"

namespace fern {

bool readWallClock(timeval& now) {
    return host::Clock::current().now(now);
}

}  // namespace fern
