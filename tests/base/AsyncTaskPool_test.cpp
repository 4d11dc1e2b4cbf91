/*
 * Checks that the shared task pool runs a task before its callback, and that destroying it waits
 * for running work but discards queued work. Tests that create the pool also destroy it, so the
 * next one starts without it. Threads are ordered by promises and an expiring token, not by
 * sleeps.
 */
#include "base/AsyncTaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace fern;

namespace {

TEST(AsyncTaskPool, DestroyWithoutAPoolDoesNothingAnyNumberOfTimes) {
    AsyncTaskPool::destroyInstance();
    AsyncTaskPool::destroyInstance();
}

TEST(AsyncTaskPool, TaskRunsThenItsCallbackGetsItsParameter) {
    std::promise<void*> delivered;
    std::atomic<bool> ran{false};
    int parameter = 0;
    // The callback passes its parameter on only if the task has already run; otherwise the promise
    // gets null and the check fails.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::NETWORK, [&] { ran = true; },
        [&](void* param) { delivered.set_value(ran ? param : nullptr); }, &parameter);
    EXPECT_EQ(delivered.get_future().get(), &parameter);
    AsyncTaskPool::destroyInstance();
}

TEST(AsyncTaskPool, ShutdownWaitsForTheRunningTaskAndDropsTheQueuedOnes) {
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> runningFinished{false};
    std::atomic<int> queuedRuns{0}, callbacks{0};

    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    pool->enqueue(AsyncTaskPool::TaskType::IO, [&] {
        started.set_value();
        go.wait();
        runningFinished = true;
    });
    // The queued tasks share one token: it expires once the shutdown has dropped all of them.
    auto token = std::make_shared<int>();
    std::weak_ptr<int> queued = token;
    for (int i = 0; i < 5; ++i) {
        pool->enqueue(
            AsyncTaskPool::TaskType::IO, [&, token] { ++queuedRuns; }, [&](void*) { ++callbacks; });
    }
    // Now only the queued tasks hold the token.
    token.reset();
    started.get_future().wait();

    std::atomic<bool> destroyed{false};
    std::thread shutdown([&] {
        AsyncTaskPool::destroyInstance();
        // Copied after destroyInstance returns, so it is true only if the shutdown waited for the
        // running task.
        destroyed = runningFinished.load();
    });
    while (!queued.expired()) std::this_thread::yield();
    // The running task is let go only after the queue was emptied, so no queued task had a chance
    // to start.
    release.set_value();
    shutdown.join();

    EXPECT_TRUE(destroyed);
    EXPECT_EQ(queuedRuns, 0);
    EXPECT_EQ(callbacks, 0);
}

}  // namespace
