#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace {

constexpr int kStepCount = static_cast<int>(host::LaunchStep::COUNT);

// Puts a step that logs its place before it runs the real one in every place, and the real ones back
// when it goes.
class StepLog {
public:
    StepLog() { wrap(std::make_integer_sequence<int, kStepCount>()); }
    ~StepLog() {
        for (int i = 0; i < kStepCount; ++i)
            host::LaunchRegistry::set(static_cast<host::LaunchStep>(i), s_real[i]);
    }

    static inline std::vector<int> s_ran;

private:
    template <int... I>
    void wrap(std::integer_sequence<int, I...>) {
        ((s_real[I] = host::LaunchRegistry::set(static_cast<host::LaunchStep>(I), &logged<I>)), ...);
        s_ran.clear();
    }

    template <int I>
    static void logged() {
        s_ran.push_back(I);
        if (s_real[I]) s_real[I]();
    }

    static inline host::LaunchRegistry::Function s_real[kStepCount] = {};
};

TEST(LaunchRegistry, TheStepsRunInTheirFixedOrder) {
    {
        StepLog log;
        host::LaunchRegistry::runAll();
    }
    std::vector<int> inOrder(kStepCount);
    for (int i = 0; i < kStepCount; ++i) inOrder[i] = i;
    EXPECT_EQ(StepLog::s_ran, inOrder);
}

}  // namespace
