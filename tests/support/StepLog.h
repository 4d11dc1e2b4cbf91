#pragma once

#include <utility>
#include <vector>

namespace fern_test {

// While it lives, every place of a registry of steps (`Registry`, over the enum `Step`) holds a step that
// logs its place, calls `beforeEach` (when given) with it, and then runs the real step; the real steps go
// back when it goes. For checking the order in which a registry runs its steps.
template <typename Registry, typename Step>
class StepLog {
public:
    static constexpr int kCount = static_cast<int>(Step::COUNT);
    using Hook = void (*)(int place);

    explicit StepLog(Hook beforeEach = nullptr) {
        s_beforeEach = beforeEach;
        s_ran.clear();
        wrap(std::make_integer_sequence<int, kCount>());
    }
    ~StepLog() {
        for (int i = 0; i < kCount; ++i) Registry::set(static_cast<Step>(i), s_real[i]);
    }
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;

    // The places of the steps that ran, in the order they ran; kept after the log goes.
    static const std::vector<int>& ran() { return s_ran; }
    // Every place, in order: what ran() holds when each step ran once in its fixed order.
    static std::vector<int> inOrder() {
        std::vector<int> places(kCount);
        for (int i = 0; i < kCount; ++i) places[i] = i;
        return places;
    }

private:
    template <int... I>
    static void wrap(std::integer_sequence<int, I...>) {
        ((s_real[I] = Registry::set(static_cast<Step>(I), &logged<I>)), ...);
    }

    template <int I>
    static void logged() {
        s_ran.push_back(I);
        if (s_beforeEach) s_beforeEach(I);
        if (s_real[I]) s_real[I]();
    }

    static inline std::vector<int> s_ran;
    static inline Hook s_beforeEach = nullptr;
    static inline typename Registry::Function s_real[kCount] = {};
};

}  // namespace fern_test
