/*
 * Runs the launch steps while a scoped log lives, then compares the order it recorded with the
 * fixed one.
 */
#include <gtest/gtest.h>

#include "host/app/LaunchRegistry.h"
#include "support/StepLog.h"

namespace {

using StepLog = fern_test::StepLog<host::LaunchRegistry, host::LaunchStep>;

TEST(LaunchRegistry, TheStepsRunInTheirFixedOrder) {
    {
        StepLog log;
        host::LaunchRegistry::runAll();
    }
    EXPECT_EQ(StepLog::ran(), StepLog::inOrder());
}

}  // namespace
