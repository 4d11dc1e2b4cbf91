#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace fern {

class Scheduler;

// A member function of a Ref-derived target, called with the delta time in seconds.
using ScheduleSelector = void (Ref::*)(float);

// A timer scheduled with this repeat count never ends by count.
constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;

class Timer : public Ref {
public:
    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // Advances the timer by dt, firing it as often as the elapsed time allows.
    void update(float dt);

    void setInterval(float interval) { _interval = interval; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    // -1 until the first step arms the timer.
    float _elapsed = -1;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0;
    float _interval = 0;

private:
    friend class Scheduler;
    // Set when the scheduler drops the timer while it fires, so a long frame stops firing it.
    bool _unscheduled = false;
};

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    ScheduleSelector getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

private:
    // Not retained: the target unschedules its timers before it goes.
    Ref* _target = nullptr;
    ScheduleSelector _selector = nullptr;
};

// A timer that calls a function object, found again by its key.
class TimerTargetCallback : public Timer {
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const std::function<void(float)>& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    std::function<void(float)> _callback;
    std::string _key;
};

struct SchedulerUpdateEntry;
struct SchedulerUpdateHashElement;
struct SchedulerTimerHashElement;

// Runs per-frame updates by priority, timers of every target, and functions posted from other threads.
// Callbacks may schedule and unschedule anything, themselves included, while a step is running.
class Scheduler : public Ref {
public:
    // The action manager's priority: it runs before every other per-frame update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One step of the frame loop.
    void update(float dt);

    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);
    void schedule(const std::function<void(float)>& callback, void* target, float interval,
                  unsigned int repeat, float delay, bool paused, const std::string& key);
    void schedule(const std::function<void(float)>& callback, void* target, float interval, bool paused,
                  const std::string& key);

    // Calls target->update(dt) every frame.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority,
                          bool paused);

    void unschedule(ScheduleSelector selector, Ref* target);
    void unschedule(const std::string& key, void* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    // Everything, the action manager's update included.
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // The one operation other threads may call: the function runs on the frame-loop thread in the next step.
    void performFunctionInMainThread(const std::function<void()>& function);

private:
    SchedulerTimerHashElement* timerElementFor(void* target, bool paused);
    void addTimer(SchedulerTimerHashElement* element, Timer* timer);
    void removeTimerAt(SchedulerTimerHashElement* element, long index);
    void removeTimerElement(SchedulerTimerHashElement* element);
    // A new entry, already in the target table but not yet linked into the list.
    SchedulerUpdateEntry* newUpdateEntry(SchedulerUpdateEntry** list,
                                         const std::function<void(float)>& callback, void* target,
                                         int priority, bool paused);
    void priorityIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target,
                    int priority, bool paused);
    void appendIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback, void* target,
                  bool paused);
    void removeUpdateFromHash(SchedulerUpdateEntry* entry);
    void unscheduleUpdatesOf(SchedulerUpdateEntry* list, int minPriority);
    void setTargetPaused(void* target, bool paused);
    void runPerformedFunctions();

    float _timeScale = 1.0f;

    SchedulerUpdateEntry* _updatesNegList = nullptr;
    SchedulerUpdateEntry* _updates0List = nullptr;
    SchedulerUpdateEntry* _updatesPosList = nullptr;
    SchedulerUpdateHashElement* _hashForUpdates = nullptr;
    SchedulerTimerHashElement* _hashForTimers = nullptr;

    SchedulerTimerHashElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Lets the frame skip the lock when nothing was posted.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

}  // namespace fern
