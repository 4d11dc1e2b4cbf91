#include <gtest/gtest.h>

#include "support/TestIsolation.h"

// Every test program's entry point: the tests run with each one's leftovers cleared away.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new fern_test::TestIsolation());
    return RUN_ALL_TESTS();
}
