#pragma once

#include <functional>
#include <memory>

namespace host {

// A timer on the main run loop. A repeating timer fires at most once per pass; fire times it missed
// are skipped, keeping its schedule on the grid of its interval.
class Timer {
public:
    using Callback = std::function<void(Timer&)>;

    // Shortest interval; anything smaller (zero, negative) is raised to it.
    static constexpr double kMinimumInterval = 0.0001;

    // Creates a timer that first fires `interval` seconds from now and installs it on the main run loop,
    // which keeps it until it is invalidated (a one-shot timer invalidates itself when it fires).
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    // Stops the timer and takes it off the run loop; safe from inside its own callback.
    void invalidate();
    bool isValid() const { return _valid; }
    double interval() const { return _interval; }

    // Fires the timer when `nowSeconds` has reached its fire time (called by the run loop).
    void fireIfDue(double nowSeconds);

    Timer(double interval, bool repeats, Callback callback, double firstFireSeconds);

private:
    double _interval;
    bool _repeats;
    Callback _callback;
    double _fireSeconds;
    bool _valid = true;
    bool _firing = false;
};

}  // namespace host
