#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestIsolation.h"

// Every test program's entry point: the tests run with each one's leftovers cleared away.
int main(int argc, char** argv) {
    // Text is drawn with the fonts the project installs, whatever else the machine has (or names in the
    // environment): before anything starts fontconfig, so that a program run directly sees them too.
    ::setenv("FONTCONFIG_FILE", FERN_TEST_FONTS_CONF, 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new fern_test::TestIsolation());
    return RUN_ALL_TESTS();
}
