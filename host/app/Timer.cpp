#include "host/app/Timer.h"

#include <algorithm>
#include <cmath>

#include "host/app/Clock.h"
#include "host/app/RunLoop.h"

namespace host {

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
    interval = std::max(interval, kMinimumInterval);
    double now = 0;
    Clock::nowSeconds(now);
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback), now + interval);
    RunLoop::main().add(timer);
    return timer;
}

Timer::Timer(double interval, bool repeats, Callback callback, double firstFireSeconds)
    : _interval(interval),
      _repeats(repeats),
      _callback(std::move(callback)),
      _fireSeconds(firstFireSeconds) {}

void Timer::invalidate() {
    if (!_valid) return;
    _valid = false;
    // The callback may be the caller; it is let go of once it has returned.
    if (!_firing) _callback = nullptr;
    RunLoop::main().remove(this);
}

void Timer::fireIfDue(double nowSeconds) {
    if (!_valid || nowSeconds < _fireSeconds) return;
    if (_repeats) {
        _fireSeconds += (std::floor((nowSeconds - _fireSeconds) / _interval) + 1) * _interval;
    }
    _firing = true;
    _callback(*this);
    _firing = false;
    if (!_valid) {
        _callback = nullptr;
    } else if (!_repeats) {
        invalidate();  // last: the run loop may hold the final reference
    }
}

}  // namespace host
