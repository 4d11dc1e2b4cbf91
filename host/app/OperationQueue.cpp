#include "host/app/OperationQueue.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "host/app/LaunchRegistry.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/app/Timer.h"

namespace host {

namespace {

// How long waiting operations wait before the main run loop tries again to start a thread for them.
constexpr double kRetrySeconds = 0.25;

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

// Operations wait in one line; each thread takes them from it until none is left, so an operation that
// found no thread of its own runs on the next one free.
class Queues {
public:
    ~Queues() { joinAll(); }

    void start(std::function<void()> operation) {
        std::lock_guard<std::mutex> lock(_mutex);
        joinFinishedLocked();
        _waiting.push_back(std::move(operation));
        std::string failure;
        if (startThreadLocked(failure)) return;
        log("host: no thread for a background operation (%s); it waits for one", failure.c_str());
        retryLaterLocked();
    }

    // Operations may start further operations while their elders are joined; those are waited for too.
    // One that still finds no thread runs here.
    void joinAll() {
        for (;;) {
            std::vector<Running> running;
            std::function<void()> unstarted;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                running.swap(_running);
                if (running.empty()) {
                    // Nothing waits any more: a retry that a reset of the run loop dropped holds back no
                    // other.
                    if (_waiting.empty()) {
                        _retryAsked = false;
                        return;
                    }
                    std::string failure;
                    if (!startThreadLocked(failure)) {
                        unstarted = std::move(_waiting.front());
                        _waiting.pop_front();
                    }
                }
            }
            for (Running& r : running) r.thread.join();
            if (unstarted) unstarted();
        }
    }

private:
    bool startThreadLocked(std::string& failure) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            std::thread thread([this, done] { work(*done); });
            _running.push_back({std::move(thread), std::move(done)});
        } catch (const std::system_error& error) {
            failure = error.what();
            return false;
        }
        ++_working;
        return true;
    }

    void work(std::atomic<bool>& done) {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_waiting.empty()) {
            std::function<void()> operation = std::move(_waiting.front());
            _waiting.pop_front();
            lock.unlock();
            operation();
            // What the operation holds goes before the lock is taken: letting go of it may add an operation.
            operation = nullptr;
            lock.lock();
        }
        --_working;
        done = true;
    }

    // With no thread left to take the waiting operations, the main run loop tries to start one later.
    void retryLaterLocked() {
        if (_working > 0 || _retryAsked) return;
        _retryAsked = true;
        // Timers belong to the main thread.
        dispatchMain([this] { Timer::scheduled(kRetrySeconds, false, [this](Timer&) { retry(); }); });
    }

    void retry() {
        std::lock_guard<std::mutex> lock(_mutex);
        _retryAsked = false;
        joinFinishedLocked();
        if (_waiting.empty() || _working > 0) return;
        std::string failure;
        if (!startThreadLocked(failure)) retryLaterLocked();
    }

    void joinFinishedLocked() {
        for (auto it = _running.begin(); it != _running.end();) {
            if (*it->done) {
                it->thread.join();
                it = _running.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex _mutex;
    std::vector<Running> _running;
    std::deque<std::function<void()>> _waiting;
    // Threads still taking operations.
    int _working = 0;
    bool _retryAsked = false;
};

Queues& queues() {
    static Queues q;
    return q;
}

}  // namespace

void OperationQueue::addOperationToNewQueue(std::function<void()> operation) {
    queues().start(std::move(operation));
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    queues().joinAll();
}

namespace {
// Work still running would reach whatever comes after.
const LaunchStepRegistration s_launchStep(LaunchStep::OPERATION_QUEUES,
                                          &OperationQueue::waitUntilAllOperationsAreFinished);
}  // namespace

}  // namespace host
