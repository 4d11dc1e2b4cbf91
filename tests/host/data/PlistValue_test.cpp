/*
 * Pins down how a property list value of one kind reads as another: a table gives the bool,
 * integer, double and string readings of each value, and further tests cover numbers out of range
 * and the text of floats. No reading fails; a value with no sensible reading gives false, 0 or an
 * empty string.
 */
#include <gtest/gtest.h>

#include <climits>

#include "host/data/PlistValue.h"

using host::PlistValue;

TEST(PlistValue, NumbersAndStringsConvertIntoEachOther) {
    struct Case {
        PlistValue value;
        bool asBool;
        long long asInteger;
        double asDouble;
        std::string asString;
    };
    // A string's readings are taken separately. "YES" is true and yet 0 as a number; "3.5e2x" is
    // 350 as a double but 3 as an integer, which stops at the point; "0x1F" stops after its
    // leading zero, so it is 0 and false.
    const Case cases[] = {
        {PlistValue(7), true, 7, 7.0, "7"},
        // Above the signed range: the integer readings are its 64 bits, the others its value.
        {PlistValue(18446744073709551615ULL), true, -1, 18446744073709551615.0, "18446744073709551615"},
        {PlistValue(9223372036854775808ULL), true, LLONG_MIN, 9223372036854775808.0, "9223372036854775808"},
        {PlistValue(5ULL), true, 5, 5.0, "5"},
        {PlistValue(-2.7), true, -2, -2.7, "-2.7"},
        {PlistValue(0.5f), true, 0, 0.5, "0.5"},
        {PlistValue(true), true, 1, 1.0, "1"},
        {PlistValue(false), false, 0, 0.0, "0"},
        {PlistValue("12"), true, 12, 12.0, "12"},
        {PlistValue("  -12abc"), true, -12, -12.0, "  -12abc"},
        {PlistValue("3.5e2x"), true, 3, 350.0, "3.5e2x"},
        {PlistValue("YES"), true, 0, 0.0, "YES"},
        {PlistValue("true"), true, 0, 0.0, "true"},
        {PlistValue("no"), false, 0, 0.0, "no"},
        {PlistValue("007"), true, 7, 7.0, "007"},
        {PlistValue("0x1F"), false, 0, 0.0, "0x1F"},
        {PlistValue(""), false, 0, 0.0, ""},
        {PlistValue(PlistValue::Bytes{1, 2}), false, 0, 0.0, ""},
        {PlistValue(PlistValue::Array{PlistValue(1)}), false, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.integerValue(), c.asInteger);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
        EXPECT_EQ(c.value.stringValue(), c.asString);
    }
}

TEST(PlistValue, OutOfRangeNumbersSaturateInsteadOfOverflowing) {
    EXPECT_EQ(PlistValue(1e300).integerValue(), LLONG_MAX);
    EXPECT_EQ(PlistValue(-1e300).intValue(), INT_MIN);
    EXPECT_EQ(PlistValue("99999999999999999999999").integerValue(), LLONG_MAX);
    // This text fits in 64 bits, yet its int reading stops at the limit, unlike that of a stored
    // integer below, where 2^32 + 5 loses its upper half and gives 5.
    EXPECT_EQ(PlistValue("-99999999999").intValue(), INT_MIN);
    EXPECT_EQ(PlistValue(0x100000005LL).intValue(), 5);  // the low 32 bits, as the platform's int reading
}

TEST(PlistValue, FloatReadsBackAsTheSameFloat) {
    PlistValue value(0.1f);
    EXPECT_EQ(value.floatValue(), 0.1f);
    // Widened to a double, 0.1f is about 0.100000001, so the text has to be made from the float
    // itself to stay this short.
    EXPECT_EQ(value.stringValue(), "0.1");
}
