#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace fern {

// A process-wide pool of three worker threads, one per kind of background work, each with its own queue.
class AsyncTaskPool {
public:
    enum class TaskType { IO, NETWORK, OTHER };
    using Callback = std::function<void(void*)>;

    static AsyncTaskPool* getInstance();
    // Shuts the workers down, last first: running tasks are waited for, queued ones are dropped unrun.
    // Without a pool it does nothing.
    static void destroyInstance();

    // Queues the task on the worker of its kind. When the task has run, the worker calls the callback (if
    // any) with the parameter; work meant for the frame loop is posted from there to the scheduler.
    void enqueue(TaskType type, std::function<void()> task, Callback callback = nullptr,
                 void* callbackParam = nullptr);

private:
    class TaskThread {
    public:
        TaskThread();
        ~TaskThread();

        void enqueue(std::function<void()> task, Callback callback, void* callbackParam);

    private:
        struct CallbackRecord {
            Callback callback;
            void* param = nullptr;
        };

        void run();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<CallbackRecord> _callbacks;
        std::mutex _mutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    AsyncTaskPool() = default;

    // Destroyed from the last to the first.
    std::array<TaskThread, 3> _threads;
};

}  // namespace fern
