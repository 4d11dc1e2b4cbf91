/*
 * Drives the main thread in passes: serviceSources handles events, posted functions, timers and
 * layout, and refresh steps the display links. Under run, a pass that comes before the next
 * refresh is due only services the sources, then waits for an event or the refresh time. Other
 * threads reach the loop through post, whose queue has a lock, and stop, whose flag is atomic; the
 * link and timer lists have no lock.
 */
#include "host/app/RunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/app/Application.h"
#include "host/app/Clock.h"
#include "host/app/DisplayLink.h"
#include "host/app/ManualClock.h"
#include "host/app/Timer.h"
#include "host/views/Window.h"

namespace host {

namespace {

template <typename Source>
void eraseSource(std::vector<std::shared_ptr<Source>>& sources, const Source* source) {
    sources.erase(std::remove_if(sources.begin(), sources.end(),
                                 [source](const std::shared_ptr<Source>& s) { return s.get() == source; }),
                  sources.end());
}

}  // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::run() {
    constexpr double refreshPeriod = 1.0 / kRefreshRate;
    _stopRequested = false;
    double nextRefresh = 0;
    Clock::nowSeconds(nextRefresh);
    while (!_stopRequested) {
        serviceSources();

        if (_steppedClock) {
            // The clock moves only after the refresh, so links step at the time this pass's timers
            // saw, and the next pass's timers see it one period later.
            refresh();
            _steppedClock->advance(refreshPeriod);
            continue;
        }
        double now = 0;
        if (!Clock::nowSeconds(now) || now >= nextRefresh) {
            refresh();
            // Counted from the due time, not from now, so small delays do not add up. With 10.000
            // due and now at 10.100, the sum 10.017 is more than a period behind, so the next
            // refresh becomes 10.117.
            nextRefresh += refreshPeriod;
            // After a long stall, start a fresh schedule instead of delivering a burst of refreshes.
            if (now > nextRefresh + refreshPeriod) nextRefresh = now + refreshPeriod;
            continue;
        }
        // Rounded up: 0.4 ms left waits 1 ms, where 0 would make the loop spin until the refresh
        // is due.
        const auto waitMs = static_cast<int>(std::ceil((nextRefresh - now) * 1000.0));
        if (SDL_WasInit(SDL_INIT_EVENTS)) {
            SDL_WaitEventTimeout(nullptr, waitMs);
            // Waiting without taking an event leaves SDL's end-of-poll marker queued; the next pass's
            // poll would stop at it and leave whatever arrived meanwhile for the pass after.
            SDL_FlushEvent(SDL_POLLSENTINEL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        }
    }
}

void RunLoop::stop() {
    _stopRequested = true;
}

const LaunchStepRegistration RunLoop::s_launchStep(LaunchStep::RUN_LOOP, [] {
    RunLoop& loop = main();
    // Outlives the lock below, so the functions are destroyed without it: what they hold may post
    // again as it goes.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(loop._queueMutex);
        dropped.swap(loop._queue);
    }
    // Invalidating takes each source off the loop; the copies keep them alive while that happens.
    for (const std::shared_ptr<DisplayLink>& link : std::vector<std::shared_ptr<DisplayLink>>(loop._links))
        link->invalidate();
    for (const std::shared_ptr<Timer>& timer : std::vector<std::shared_ptr<Timer>>(loop._timers))
        timer->invalidate();
    loop._links.clear();
    loop._timers.clear();
    loop._steppedClock = nullptr;
    loop._stopRequested = false;
});

void RunLoop::step() {
    serviceSources();
    refresh();
}

void RunLoop::serviceSources() {
    processEvents();
    Application::shared().reapOpeners();
    drainMainQueue();
    fireTimers();
    // Last, so that changes made by events, posted functions and timers are laid out before the
    // refresh.
    Window::layoutVisibleWindows();
}

void RunLoop::processEvents() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Application::shared().handleEvent(event);
}

void RunLoop::drainMainQueue() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Swapped out so that the functions run without the lock and may post themselves.
        _draining.swap(_queue);
    }
    for (auto& function : _draining) function();
    _draining.clear();
}

void RunLoop::fireTimers() {
    if (_timers.empty()) return;
    double now = 0;
    if (!Clock::nowSeconds(now)) return;
    _timerSnapshot = _timers;
    // A timer that an earlier callback invalidated is still in the snapshot; fireIfDue passes over
    // it.
    for (auto& timer : _timerSnapshot) timer->fireIfDue(now);
    _timerSnapshot.clear();
}

void RunLoop::refresh() {
    if (_links.empty()) return;
    _linkSnapshot = _links;
    for (auto& link : _linkSnapshot) link->step();
    _linkSnapshot.clear();
}

void RunLoop::post(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(function));
}

void RunLoop::add(std::shared_ptr<DisplayLink> link) {
    if (std::find(_links.begin(), _links.end(), link) == _links.end()) _links.push_back(std::move(link));
}

void RunLoop::remove(const DisplayLink* link) {
    eraseSource(_links, link);
}

void RunLoop::add(std::shared_ptr<Timer> timer) {
    if (std::find(_timers.begin(), _timers.end(), timer) == _timers.end())
        _timers.push_back(std::move(timer));
}

void RunLoop::remove(const Timer* timer) {
    eraseSource(_timers, timer);
}

void dispatchMain(std::function<void()> function) {
    RunLoop::main().post(std::move(function));
}

}  // namespace host
