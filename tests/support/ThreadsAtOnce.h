#pragma once

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace fern_test {

// Calls `get` on `count` threads released at the same moment and gives the distinct answers: what the
// first use of a shared object from several threads at once makes of it.
inline std::set<const void*> answersFromThreadsAtOnce(int count, const std::function<const void*()>& get) {
    std::atomic<int> waiting{0};
    std::atomic<bool> go{false};
    std::vector<const void*> answers(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            waiting.fetch_add(1);
            while (!go.load()) std::this_thread::yield();
            answers[i] = get();
        });
    }
    while (waiting.load() < count) std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    return {answers.begin(), answers.end()};
}

}  // namespace fern_test
