/*
 * Runs queued functions on background threads. A request goes by its kind to one worker, whose
 * loop takes out a task together with its callback and runs both with the lock released. Tasks of
 * one kind therefore run one after another in the order queued, while different kinds can run side
 * by side. The pool is created on first use and torn down by a registered reset step; a later
 * getInstance builds a fresh one.
 */
#include "base/AsyncTaskPool.h"

#include "base/ResetRegistry.h"

namespace fern {

namespace {
AsyncTaskPool* s_instance = nullptr;
}

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (!s_instance) s_instance = new AsyncTaskPool;
    return s_instance;
}

void AsyncTaskPool::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::ASYNC_TASK_POOL, &AsyncTaskPool::destroyInstance);
}  // namespace

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task, Callback callback,
                            void* callbackParam) {
    // The enum value is the array index (IO 0, NETWORK 1, OTHER 2), so a new kind also needs a
    // larger array.
    _threads[static_cast<size_t>(type)].enqueue(std::move(task), std::move(callback), callbackParam);
}

// Started once the queues, the mutex and the condition variable exist.
AsyncTaskPool::TaskThread::TaskThread() {
    _thread = std::thread(&TaskThread::run, this);
}

AsyncTaskPool::TaskThread::~TaskThread() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex, so a worker cannot miss it between testing its wait condition and
        // going to sleep.
        _stop = true;
        while (!_tasks.empty()) _tasks.pop();
        while (!_callbacks.empty()) _callbacks.pop();
    }
    _condition.notify_all();
    // Waits for a task that is still running, so the pool must not be destroyed from one of its
    // own tasks.
    _thread.join();
}

void AsyncTaskPool::TaskThread::enqueue(std::function<void()> task, Callback callback, void* callbackParam) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push(std::move(task));
        // Pushed even when the callback is empty: both queues grow and shrink together, so their
        // fronts belong to the same request.
        _callbacks.push(CallbackRecord{std::move(callback), callbackParam});
    }
    _condition.notify_one();
}

void AsyncTaskPool::TaskThread::run() {
    for (;;) {
        std::function<void()> task;
        CallbackRecord callback;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            callback = std::move(_callbacks.front());
            _callbacks.pop();
        }
        // Runs unlocked, so other threads, or the task itself, can enqueue meanwhile without
        // blocking.
        if (task) task();
        if (callback.callback) callback.callback(callback.param);
    }
}

}  // namespace fern
