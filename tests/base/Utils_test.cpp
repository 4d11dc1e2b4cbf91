/*
 * Checks number helpers against tables of inputs and exact results. One helper reads text as a
 * double with at most seven decimals, one rounds up to a power of two, and two turn a double into
 * an int. Those two agree inside the int range and part outside it: one refuses and leaves its
 * output alone, the other saturates.
 */
#include "base/Utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace fern {
namespace {

// Digits past the seventh decimal are dropped, not rounded: 3.14159265 gives 3.1415926, where
// rounding would give 3.1415927.
TEST(Utils, AtofTruncatedReadsSevenDecimals) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0.123456789", 0.1234567},
        {"3.14159265", 3.1415926},
        {"-2.5", -2.5},
        {"  1.5 ", 1.5},
        {"12abc", 12.0},
        {"1e3", 1000.0},
        {"", 0.0},
        {"x", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(atofTruncated(c.text), c.value);
    }
    EXPECT_EQ(atofTruncated(nullptr), 0.0);
}

TEST(Utils, AtofTruncatedReadsOnlyTheFirst255Characters) {
    // The 254 zeros and the 9 fill the 255 characters that are read; the 8 is the 256th, so the
    // result is 9 and not 98.
    std::string longNumber(254, '0');
    longNumber += "98";
    EXPECT_EQ(atofTruncated(longNumber.c_str()), 9.0);
}

TEST(Utils, NextPowerOfTwo) {
    const uint32_t cases[][2] = {{0, 0},       {1, 1},       {2, 2},       {3, 4},
                                 {1000, 1024}, {1024, 1024}, {1025, 2048}, {0x80000000u, 0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

// A value is truncated toward zero when an int holds the result, and refused, without a conversion
// (which would be undefined), when it does not.
TEST(Utils, ToIntIfHeldTakesOnlyWhatAnIntHolds) {
    struct Case {
        double value;
        bool held;
        int truncated;
    } cases[] = {
        {12.9, true, 12},
        {-12.9, true, -12},
        {0.5, true, 0},
        {2147483647.9, true, INT_MAX},
        {-2147483648.9, true, INT_MIN},
        {2147483648.0, false, 0},
        {-2147483649.0, false, 0},
        {1e10, false, 0},
        {-1e10, false, 0},
        {INFINITY, false, 0},
        {-INFINITY, false, 0},
        {NAN, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // No held row truncates to 7, so a refused conversion that still wrote to its output would
        // show.
        int out = 7;
        EXPECT_EQ(toIntIfHeld(c.value, out), c.held);
        EXPECT_EQ(out, c.held ? c.truncated : 7);
    }
}

// A value past what an int holds is held at the bound it lies beyond; NaN is 0.
TEST(Utils, ToIntClampedHoldsAValueAtTheBoundItLiesBeyond) {
    // 2147483647.9 reaches INT_MAX by truncation and 2147483648.0 by clamping, so the two rows
    // meet at the bound from either side.
    struct Case {
        double value;
        int converted;
    } cases[] = {
        {12.9, 12},
        {-12.9, -12},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {2147483648.0, INT_MAX},
        {-2147483649.0, INT_MIN},
        {4.29497e+09, INT_MAX},
        {-1e300, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toIntClamped(c.value), c.converted);
    }
}

}  // namespace
}  // namespace fern
