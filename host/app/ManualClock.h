#pragma once

#include <cstdint>

#include "host/app/Clock.h"

namespace host {

// A clock that moves only when told to. Time is kept in nanoseconds so that repeated steps of 1/60 s
// do not drift; reads round down to microseconds like gettimeofday.
class ManualClock : public Clock {
public:
    // Starts at `startSeconds` (away from zero, so "earlier" times stay positive).
    explicit ManualClock(double startSeconds = 1000.0);

    bool now(timeval& out) const override;

    // Moves the clock by `seconds`; a negative step moves it backwards.
    void advance(double seconds);
    // While failing, every read reports failure.
    void setFailing(bool failing) { _failing = failing; }

private:
    std::int64_t _nanoseconds;
    bool _failing = false;
};

}  // namespace host
