#include "host/app/OperationQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

class Queues {
public:
    ~Queues() { joinAll(); }

    void start(std::function<void()> operation) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([operation = std::move(operation), done] {
            operation();
            *done = true;
        });
        std::lock_guard<std::mutex> lock(_mutex);
        joinFinishedLocked();
        _running.push_back({std::move(thread), std::move(done)});
    }

    // Operations may start further operations while their elders are joined; those are waited for too.
    void joinAll() {
        for (;;) {
            std::vector<Running> running;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                running.swap(_running);
            }
            if (running.empty()) return;
            for (Running& r : running) r.thread.join();
        }
    }

private:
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
