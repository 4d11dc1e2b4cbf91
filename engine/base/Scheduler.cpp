/*
 * Calls scheduled targets back once per step: per-frame callbacks first, then timers, then the
 * functions queued by performFunctionInMainThread. Two hash tables keyed by target address find
 * what a target has registered; per-frame entries also sit in three lists, for negative, zero and
 * positive priorities, walked in that order. Callbacks may schedule and unschedule during the
 * walk, so update records its position in _updateHashLocked, _currentTarget and currentTimer, and
 * the removing methods put off freeing what it still holds. The mutex guards the function queue
 * alone, so everything else has to stay on the thread that calls update.
 */
#include "base/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include "base/FNArray.h"

namespace fern {

// A target's per-frame callback, linked into one of the three priority lists. The target is a bare
// address that is not retained, so it has to be unscheduled before it is freed.
struct SchedulerUpdateEntry {
    SchedulerUpdateEntry* prev = nullptr;
    SchedulerUpdateEntry* next = nullptr;
    std::function<void(float)> callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// Finds a target's entry without walking the lists.
struct SchedulerUpdateHashElement {
    // The address of the list's head pointer, not of an entry, so that deleting the first entry
    // can move the head.
    SchedulerUpdateEntry** list = nullptr;
    SchedulerUpdateEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

// The timers of one target, which share a single paused flag.
struct SchedulerTimerHashElement {
    fnArray* timers = nullptr;
    void* target = nullptr;
    // Kept here rather than in a local of update, so that removeTimerAt can step it back when the
    // array shrinks during the walk.
    int timerIndex = 0;
    // Set only while that timer's update is running, null otherwise.
    Timer* currentTimer = nullptr;
    // True once a removal has taken an extra reference to the running timer; Scheduler::update
    // gives that reference back.
    bool currentTimerSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {
constexpr int64_t kTimerCapacity = 10;
constexpr size_t kFunctionQueueCapacity = 30;

Timer* timerAt(const SchedulerTimerHashElement* element, int64_t index) {
    return static_cast<Timer*>(element->timers->objects[index]);
}

// The index of the first timer of kind T that `matches` accepts, or -1.
template <class T, class Matches>
int64_t indexOfTimerWhere(const SchedulerTimerHashElement* element, Matches matches) {
    for (int64_t i = 0; i < element->timers->count; ++i) {
        // A target can have selector timers and callback timers in the same array; the cast skips
        // those of the other kind.
        auto* timer = dynamic_cast<T*>(timerAt(element, i));
        if (timer && matches(*timer)) return i;
    }
    return -1;
}

int64_t indexOfTimer(const SchedulerTimerHashElement* element, ScheduleSelector selector) {
    return indexOfTimerWhere<TimerTargetSelector>(
        element, [selector](const TimerTargetSelector& timer) { return timer.getSelector() == selector; });
}

int64_t indexOfTimer(const SchedulerTimerHashElement* element, const std::string& key) {
    return indexOfTimerWhere<TimerTargetCallback>(
        element, [&key](const TimerTargetCallback& timer) { return timer.getKey() == key; });
}
}  // namespace

// Timer

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    // -1 marks a timer that is not armed yet; update tests for it before it adds any time.
    _elapsed = -1;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    _runForever = repeat == REPEAT_FOREVER;
    _timesExecuted = 0;
}

// A finite timer fires repeat + 1 times, and the delayed firing counts as one of them. With delay
// 3, interval 1 and repeat 1, it fires with 3 once three seconds have passed since arming, making
// _timesExecuted 1, and again with 1 a second later; the count of 2 then exceeds 1 and the timer
// cancels itself.
void Timer::update(float dt) {
    // The step that finds a new timer only arms it.
    if (_elapsed == -1) {
        _elapsed = 0;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;

    if (_useDelay) {
        if (_elapsed < _delay) return;
        trigger(_delay);
        if (_unscheduled) return;
        // Time beyond the delay is carried into the interval loop below, so a late step can fire
        // the timer again at once. With delay 1, interval 0.5 and 1.75 elapsed, 0.75 is left,
        // which gives one more firing and a remainder of 0.25.
        _elapsed -= _delay;
        ++_timesExecuted;
        _useDelay = false;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
    }

    // An interval of 0 fires once per step with all the time that passed.
    const float step = _interval > 0.0f ? _interval : _elapsed;
    // A long step is caught up with several firings: interval 0.5 and 1.25 elapsed fire twice,
    // each with 0.5, and 0.25 stays for the next step.
    while (_elapsed >= step) {
        trigger(step);
        // The trigger may have unscheduled this timer, or freed its target along with it.
        if (_unscheduled) return;
        _elapsed -= step;
        ++_timesExecuted;
        if (!_runForever && _timesExecuted > _repeat) {
            cancel();
            return;
        }
        // Needed when the interval and the elapsed time are both 0: the step is then 0 as well,
        // and the loop condition would hold forever.
        if (_elapsed <= 0.0f) break;
    }
}

// TimerTargetSelector

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector) (_target->*_selector)(dt);
}

// Goes through the scheduler instead of just setting a flag, so that the timer leaves its array
// and the running timer gets the extra reference that keeps it alive until update returns.
void TimerTargetSelector::cancel() {
    _scheduler->unschedule(_selector, _target);
}

// TimerTargetCallback

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const std::function<void(float)>& callback,
                                           void* target, const std::string& key, float seconds,
                                           unsigned int repeat, float delay) {
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger(float dt) {
    if (_callback) _callback(dt);
}

void TimerTargetCallback::cancel() {
    _scheduler->unschedule(_key, _target);
}

// Scheduler

Scheduler::Scheduler() {
    _functionsToPerform.reserve(kFunctionQueueCapacity);
}

Scheduler::~Scheduler() {
    // The lowest possible minimum takes in all three priority lists as well as the timers.
    unscheduleAllWithMinPriority(INT_MIN);
}

// The paused argument counts only when the element is made; a target that already has timers keeps
// its current state, whatever the later call asks for.
SchedulerTimerHashElement* Scheduler::timerElementFor(void* target, bool paused) {
    SchedulerTimerHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element) {
        element = new SchedulerTimerHashElement;
        element->target = target;
        element->paused = paused;
        element->timers = fnArrayNew(kTimerCapacity);
        HASH_ADD_PTR(_hashForTimers, target, element);
    }
    return element;
}

void Scheduler::addTimer(SchedulerTimerHashElement* element, Timer* timer) {
    fnArrayEnsureExtraCapacity(element->timers, 1);
    fnArrayAppendObject(element->timers, timer);
    // The array is the timer's only owner.
    timer->release();
}

// A selector has at most one timer per target. Scheduling it again changes only the interval of
// the timer it has: the repeat count, delay, elapsed time and paused state stay as they were.
void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused) {
    if (!selector || !target) return;
    SchedulerTimerHashElement* element = timerElementFor(target, paused);
    const int64_t existing = indexOfTimer(element, selector);
    if (existing >= 0) {
        timerAt(element, existing)->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetSelector;
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    addTimer(element, timer);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         unsigned int repeat, float delay, bool paused, const std::string& key) {
    if (!callback || !target) return;
    SchedulerTimerHashElement* element = timerElementFor(target, paused);
    // The key plays the part the selector plays above: for a key already in use the new interval
    // is taken, but the new callback is not.
    const int64_t existing = indexOfTimer(element, key);
    if (existing >= 0) {
        timerAt(element, existing)->setInterval(interval);
        return;
    }
    auto* timer = new TimerTargetCallback;
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    addTimer(element, timer);
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval,
                         bool paused, const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

// Takes one timer out of its element, whether called from outside a step or from the timer's own
// callback. An element left empty is freed here, unless update is standing on it.
void Scheduler::removeTimerAt(SchedulerTimerHashElement* element, long index) {
    Timer* timer = timerAt(element, index);
    // The timer being run stays alive until its update returns.
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        timer->retain();
        element->currentTimerSalvaged = true;
        // Makes Timer::update return right after the trigger, so it neither counts on nor touches
        // a target that may be gone.
        timer->_unscheduled = true;
    }
    fnArrayRemoveObjectAtIndex(element->timers, index, false);
    // Keeps the walk from skipping a timer. If the second of three removes itself, the index drops
    // from 1 to 0, the loop raises it to 1 again, and that is where the third timer now stands.
    // Outside a walk the change does no harm, since each walk starts from 0.
    if (index <= element->timerIndex) --element->timerIndex;
    const bool emptied = element->timers->count == 0;
    timer->release();

    if (emptied) {
        if (element == _currentTarget) {
            // update still reads this element's count and successor, so it does the freeing itself
            // once it has them.
            _currentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
}

void Scheduler::removeTimerElement(SchedulerTimerHashElement* element) {
    // Out of the table first, so a timer's destructor cannot find a half-freed element.
    HASH_DEL(_hashForTimers, element);
    fnArrayFree(element->timers);
    delete element;
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    if (!target || !selector) return;
    // HASH_FIND_PTR reads the key through its address, so the target is first put in a void*, the
    // type the elements store.
    void* key = target;
    SchedulerTimerHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element) return;
    const int64_t index = indexOfTimer(element, selector);
    if (index >= 0) removeTimerAt(element, static_cast<long>(index));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) return;
    SchedulerTimerHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element) return;
    const int64_t index = indexOfTimer(element, key);
    if (index >= 0) removeTimerAt(element, static_cast<long>(index));
}

// Makes the entry and its hash element but does not link the entry into the list; appendIn and
// priorityIn do that straight afterwards.
SchedulerUpdateEntry* Scheduler::newUpdateEntry(SchedulerUpdateEntry** list,
                                                const std::function<void(float)>& callback, void* target,
                                                int priority, bool paused) {
    auto* entry = new SchedulerUpdateEntry;
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    auto* element = new SchedulerUpdateHashElement;
    element->list = list;
    element->entry = entry;
    element->target = target;
    HASH_ADD_PTR(_hashForUpdates, target, element);
    return entry;
}

void Scheduler::appendIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback,
                         void* target, bool paused) {
    SchedulerUpdateEntry* entry = newUpdateEntry(list, callback, target, 0, paused);
    DL_APPEND(*list, entry);
}

void Scheduler::priorityIn(SchedulerUpdateEntry** list, const std::function<void(float)>& callback,
                           void* target, int priority, bool paused) {
    SchedulerUpdateEntry* entry = newUpdateEntry(list, callback, target, priority, paused);

    // Before the first entry of a greater priority, so equal priorities keep their order of registration.
    SchedulerUpdateEntry* after = *list;
    while (after && after->priority <= priority) after = after->next;
    if (after) {
        DL_PREPEND_ELEM(*list, after, entry);
    } else {
        DL_APPEND(*list, entry);
    }
}

void Scheduler::schedulePerFrame(const std::function<void(float)>& callback, void* target, int priority,
                                 bool paused) {
    SchedulerUpdateHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (element) {
        // An existing registration is kept during a step, and whenever its list starts with the requested
        // priority; the entry's own priority is not looked at.
        if ((*element->list)->priority == priority || _updateHashLocked) {
            // An entry unscheduled earlier in the same step is revived by clearing its mark; it
            // keeps its old callback and priority.
            element->entry->markedForDeletion = false;
            element->entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }

    // Splitting by sign gives ascending order across the lists, so priority 0 needs only an append
    // and no search.
    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

// Frees both the entry and its hash element, so the caller must not use the entry afterwards; a
// walk over the list needs its successor saved beforehand.
void Scheduler::removeUpdateFromHash(SchedulerUpdateEntry* entry) {
    SchedulerUpdateHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &entry->target, element);
    if (!element) return;
    DL_DELETE(*element->list, element->entry);
    HASH_DEL(_hashForUpdates, element);
    delete element->entry;
    delete element;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    SchedulerUpdateHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (!element) return;
    // During a step the walk may still be holding the entry; it goes at the end of the step.
    if (_updateHashLocked) {
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    SchedulerTimerHashElement* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        if (element->currentTimer && !element->currentTimerSalvaged) {
            // The extra reference has to be taken before the array lets go of its timers, or the
            // running one would be destroyed inside its own update.
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
            element->currentTimer->_unscheduled = true;
        }
        fnArrayRemoveAllObjects(element->timers);
        if (element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleUpdatesOf(SchedulerUpdateEntry* list, int minPriority) {
    SchedulerUpdateEntry *entry, *next;
    // Outside a step unscheduleUpdate frees the entry at once, so the successor is read before the
    // call.
    DL_FOREACH_SAFE(list, entry, next) {
        if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
    }
}

// The minimum applies to per-frame entries only: timers have no priority, so they all go, whatever
// the value.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    SchedulerTimerHashElement *element, *next;
    HASH_ITER(hh, _hashForTimers, element, next) {
        unscheduleAllForTarget(element->target);
    }

    // Lists that cannot hold a match are skipped: a minimum of 1 leaves the negative and zero
    // lists alone, and a minimum of 0 only the negative one.
    if (minPriority < 0) unscheduleUpdatesOf(_updatesNegList, minPriority);
    if (minPriority <= 0) unscheduleUpdatesOf(_updates0List, minPriority);
    unscheduleUpdatesOf(_updatesPosList, minPriority);
}

void Scheduler::pauseTarget(void* target) {
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(void* target) {
    setTargetPaused(target, false);
}

// Covers both the timers and the per-frame entry, and ignores a target that has neither. A timer
// callback that pauses its own target does not stop that target's remaining timers in the current
// step, because update tests the flag once, before the first of them.
void Scheduler::setTargetPaused(void* target, bool paused) {
    SchedulerTimerHashElement* timers = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, timers);
    if (timers) timers->paused = paused;
    SchedulerUpdateHashElement* update = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, update);
    if (update) update->entry->paused = paused;
}

// May be called from another thread; the function runs at the end of a later or the current step,
// on the thread that calls update.
void Scheduler::performFunctionInMainThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // Scales the time for entries and timers alike: at 0.5 a step of 0.02 counts as 0.01. At 0,
    // timers with a positive interval stand still, while per-frame callbacks are still called,
    // with 0.
    if (_timeScale != 1.0f) dt *= _timeScale;

    // Entries are only marked for deletion while locked, so the saved successor stays valid.
    SchedulerUpdateEntry *entry, *next;
    // Each list's head is read when its walk starts: a callback may have changed it.
    for (SchedulerUpdateEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        DL_FOREACH_SAFE(*list, entry, next) {
            if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
        }
    }

    for (SchedulerTimerHashElement* element = _hashForTimers; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            // The array and the index may change under each call.
            for (element->timerIndex = 0; element->timerIndex < element->timers->count;
                 ++element->timerIndex) {
                element->currentTimer = timerAt(element, element->timerIndex);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Gives back the reference taken by the removal, which may destroy the timer, so
                // currentTimer is cleared next.
                if (element->currentTimerSalvaged) element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        // Read after the timers have run, as their callbacks may have added or removed other
        // elements, and before this element may be freed.
        auto* following = static_cast<SchedulerTimerHashElement*>(element->hh.next);
        // The count is checked again because a callback may have scheduled a new timer for the
        // target after its last one was removed.
        if (_currentTargetSalvaged && element->timers->count == 0) removeTimerElement(element);
        element = following;
    }

    for (SchedulerUpdateEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        DL_FOREACH_SAFE(*list, entry, next) {
            if (entry->markedForDeletion) removeUpdateFromHash(entry);
        }
    }

    // Unlocked before the queued functions run, so an unscheduleUpdate made by one of them frees
    // its entry at once.
    _updateHashLocked = false;
    _currentTarget = nullptr;

    runPerformedFunctions();
}

void Scheduler::runPerformedFunctions() {
    // Lets a step with nothing queued go by without taking the mutex.
    if (!_hasFunctionsToPerform.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
        // The swap left the queue with the empty vector's storage, so the room is reserved anew.
        _functionsToPerform.reserve(kFunctionQueueCapacity);
        // Cleared while the lock is held, so it cannot wipe out the flag set by a function posted
        // after the swap.
        _hasFunctionsToPerform.store(false, std::memory_order_relaxed);
    }
    // Outside the lock: a function may post more, which wait for the next step.
    for (const auto& function : functions) function();
}

}  // namespace fern
