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
    : interval_(interval),
      repeats_(repeats),
      callback_(std::move(callback)),
      fireSeconds_(firstFireSeconds) {}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // The callback may be the caller; it is let go of once it has returned.
    if (!firing_) callback_ = nullptr;
    RunLoop::main().remove(this);
}

void Timer::fireIfDue(double nowSeconds) {
    if (!valid_ || nowSeconds < fireSeconds_) return;
    if (repeats_) {
        fireSeconds_ += (std::floor((nowSeconds - fireSeconds_) / interval_) + 1) * interval_;
    }
    firing_ = true;
    callback_(*this);
    firing_ = false;
    if (!valid_) {
        callback_ = nullptr;
    } else if (!repeats_) {
        invalidate();  // last: the run loop may hold the final reference
    }
}

}  // namespace host
