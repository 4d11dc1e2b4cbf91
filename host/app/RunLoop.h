#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

class DisplayLink;
class ManualClock;
class Timer;

// The main thread's run loop. Each pass takes SDL's pending events, collects the link openers that have
// ended (`Application::reapOpeners`), runs the functions posted to the main queue, fires due timers, lays out
// windows that need it and then delivers one display refresh to the installed display links. `run` paces
// passes to a 60 Hz refresh; tests call `step` instead.
class RunLoop {
public:
    // Refreshes per second of the display the links follow.
    static constexpr double kRefreshRate = 60.0;

    // The loop of the main thread (the only one this platform runs).
    static RunLoop& main();

    // Runs passes, one refresh every 1/60 s, until `stop`.
    void run();
    // Makes `run` return after its current pass; callable from any thread.
    void stop();
    // With a clock, `run` steps time instead of waiting for it: after each refresh the clock (which the
    // caller installed as the process's clock) moves on by one refresh period and the next pass follows
    // at once, so a run's frames and timers come out the same however fast the machine draws them.
    // Null (the default) paces passes by the clock as it goes.
    void setSteppedClock(ManualClock* clock) { _steppedClock = clock; }

    // One whole pass, without waiting.
    void step();
    // The parts of a pass, for tests that need only one of them.
    void processEvents();
    void drainMainQueue();
    void fireTimers();
    void refresh();

    // Posts `function` to run on the main thread at the next drain; callable from any thread. Functions
    // posted while the queue drains run at the following drain.
    void post(std::function<void()> function);

    // Run-loop sources; the loop keeps each alive until it is removed (by its invalidate).
    void add(std::shared_ptr<DisplayLink> link);
    void remove(const DisplayLink* link);
    void add(std::shared_ptr<Timer> timer);
    void remove(const Timer* timer);

private:
    // Back to the loop of a new process: the queued functions are dropped unrun, every display link and
    // timer is invalidated, time is not stepped and no stop is pending.
    static const LaunchStepRegistration s_launchStep;

    RunLoop() = default;
    // What a pass does before its refresh: events, ended link openers, the main queue, due timers, layout.
    void serviceSources();

    std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
    std::vector<std::function<void()>> _draining;

    // Sources are walked through a snapshot so callbacks may add and invalidate sources freely; the
    // snapshot vectors keep their capacity, so a pass allocates nothing once warm.
    std::vector<std::shared_ptr<DisplayLink>> _links;
    std::vector<std::shared_ptr<DisplayLink>> _linkSnapshot;
    std::vector<std::shared_ptr<Timer>> _timers;
    std::vector<std::shared_ptr<Timer>> _timerSnapshot;

    std::atomic<bool> _stopRequested{false};
    ManualClock* _steppedClock = nullptr;
};

// Posts `function` to the main queue (see RunLoop::post).
void dispatchMain(std::function<void()> function);

}  // namespace host
