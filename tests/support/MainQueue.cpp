/*
 * Polls the main queue from the calling thread, sleeping a millisecond between rounds.
 */
#include "support/MainQueue.h"

#include <chrono>
#include <thread>

#include "host/app/RunLoop.h"

namespace fern_test {

// The queue is drained and `done` asked before the deadline is checked, so both happen once even
// for zero seconds.
bool runMainQueueUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        host::RunLoop::main().drainMainQueue();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void runMainQueueFor(double seconds) {
    runMainQueueUntil([] { return false; }, seconds);
}

}  // namespace fern_test
