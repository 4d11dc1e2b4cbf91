/*
 * Pins down how a Value converts, copies, moves and prints. The conversion tests run tables
 * through the as* readers, first for each kind and then for numbers too large for the target type.
 * The ownership tests assign Values to each other, to themselves and from their own elements, then
 * read the containers back to see that nothing is shared, lost or freed too early. The rest fix
 * the printed layout and the empty shared nulls.
 */
#include "base/Value.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

namespace fern {
namespace {

struct ConversionCase {
    const char* name;
    Value value;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(Value, ConvertsEveryKindAsTabled) {
    // Among the texts here only exactly "0" and "false" read as false; "False", " 0", "no" and
    // even the empty text read as true. A byte is a number to the numeric readers but a character
    // to asString, so 'A' gives 65 and "A". Numbers read from text stop at seven decimals, while
    // asString returns the text untouched.
    const ConversionCase cases[] = {
        {"byte", Value(static_cast<unsigned char>('A')), 65, 65.0f, 65.0, true, "A"},
        {"integer", Value(-5), -5, -5.0f, -5.0, true, "-5"},
        {"negative float", Value(-2.7f), -2, -2.7f, static_cast<double>(-2.7f), true, "-2.7000000"},
        {"small float", Value(0.1f), 0, 0.1f, static_cast<double>(0.1f), true, "0.1000000"},
        {"double", Value(2.0), 2, 2.0f, 2.0, true, "2.0000000000000000"},
        {"true", Value(true), 1, 1.0f, 1.0, true, "true"},
        {"false", Value(false), 0, 0.0f, 0.0, false, "false"},
        {"leading digits", Value("12abc"), 12, 12.0f, 12.0, true, "12abc"},
        {"long decimals", Value("3.14159265"), 3, 3.1415926f, 3.1415926, true, "3.14159265"},
        {"text 0", Value("0"), 0, 0.0f, 0.0, false, "0"},
        {"text false", Value("false"), 0, 0.0f, 0.0, false, "false"},
        {"text False", Value("False"), 0, 0.0f, 0.0, true, "False"},
        {"text no", Value("no"), 0, 0.0f, 0.0, true, "no"},
        {"blank then 0", Value(" 0"), 0, 0.0f, 0.0, true, " 0"},
        {"empty text", Value(""), 0, 0.0f, 0.0, true, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0f, 0.0, false, ""},
        {"vector", Value(ValueVector{Value(1)}), 0, 0.0f, 0.0, false, ""},
        {"none", Value(), 0, 0.0f, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NarrowingSaturatesOutsideTheTargetRange) {
    // The int and float readings of a text are parsed separately: "1e300" gives the int 1, because
    // that reading stops at the e, while the float reading takes the exponent and is held at
    // FLT_MAX. Infinity stays infinite as a float instead of becoming FLT_MAX. 2147483647.0 fits
    // an int exactly, but a float has too few bits for it and rounds to 2147483648.
    struct Case {
        const char* name;
        Value value;
        int asInt;
        float asFloat;
    } cases[] = {
        {"real above int", Value(4444442e3), INT_MAX, 4444442e3f},
        {"real below int", Value(-1e10), INT_MIN, -1e10f},
        {"float above int", Value(3e9f), INT_MAX, 3e9f},
        {"float below int", Value(-3e9f), INT_MIN, -3e9f},
        {"largest int exactly", Value(2147483647.0), INT_MAX, 2147483648.0f},
        {"real above float", Value(1e300), INT_MAX, FLT_MAX},
        {"real below float", Value(-1e300), INT_MIN, -FLT_MAX},
        {"infinity", Value(HUGE_VAL), INT_MAX, HUGE_VALF},
        {"text above int", Value("99999999999"), INT_MAX, 99999999999.0f},
        {"text below int", Value("-99999999999"), INT_MIN, -99999999999.0f},
        {"text above float", Value("1e300"), 1, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
    }
    // NaN compares unequal even to itself, so it cannot be a row of the table, which uses
    // EXPECT_EQ.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_TRUE(std::isnan(Value(std::nan("")).asFloat()));
}

TEST(Value, NullTextIsAnEmptyString) {
    // A null pointer still makes a STRING, not the null kind, so isNull() cannot be used to detect
    // it.
    Value value(static_cast<const char*>(nullptr));
    EXPECT_EQ(value.getType(), Value::Type::STRING);
    EXPECT_EQ(value.asString(), "");
}

TEST(Value, CopyIsDeepAndReplacesTheOldKind) {
    Value source(ValueMap{{"k", Value(ValueVector{Value(1), Value("x")})}});
    Value target("old text");
    target = source;
    ASSERT_EQ(target.getType(), Value::Type::MAP);
    // Writes at two depths of the copy: a container shared at either level would change the source
    // too.
    target.asValueMap()["k"].asValueVector()[1] = Value("changed");
    target.asValueMap()["new"] = Value(2);
    EXPECT_EQ(source.asValueMap().size(), 1u);
    EXPECT_EQ(source.asValueMap()["k"].asValueVector()[1].asString(), "x");
    // 1.0 is the load factor a standard unordered map starts with, so making and copying the Value
    // must leave that setting alone.
    EXPECT_EQ(source.asValueMap().max_load_factor(), 1.0f);
}

TEST(Value, MoveLeavesTheSourceEmpty) {
    Value source(ValueVector{Value(1), Value(2)});
    Value target(3.5);
    target = std::move(source);
    // Reading the source after the move is intended: a moved-from Value must be null, which is
    // stricter than the unspecified state the standard library leaves its own types in.
    EXPECT_TRUE(source.isNull());
    ASSERT_EQ(target.getType(), Value::Type::VECTOR);
    EXPECT_EQ(target.asValueVector().size(), 2u);

    Value constructed(std::move(target));
    EXPECT_TRUE(target.isNull());
    EXPECT_EQ(constructed.asValueVector()[1].asInt(), 2);
}

TEST(Value, AssigningToItselfKeepsTheValue) {
    Value value(ValueMap{{"a", Value("b")}});
    // Both assignments have one object as source and target, so an assignment that cleared the
    // target first would lose the map.
    Value& alias = value;
    value = alias;
    value = std::move(alias);
    ASSERT_EQ(value.getType(), Value::Type::MAP);
    EXPECT_EQ(value.asValueMap()["a"].asString(), "b");
}

// The source lives inside the container the target is about to free.
TEST(Value, AssigningOwnElementDoesNotFreeTheSource) {
    Value copied(ValueMap{{"k", Value(ValueVector{Value("deep"), Value(7)})}, {"other", Value(1)}});
    copied = copied.asValueMap()["k"];
    ASSERT_EQ(copied.getType(), Value::Type::VECTOR);
    EXPECT_EQ(copied.asValueVector()[0].asString(), "deep");

    // Here the old and new kinds are both VECTOR, so assigning one container straight into the
    // other would destroy the element being copied from.
    Value sameKind(ValueVector{Value(ValueVector{Value("inner")}), Value(2)});
    sameKind = sameKind.asValueVector()[0];
    ASSERT_EQ(sameKind.asValueVector().size(), 1u);
    EXPECT_EQ(sameKind.asValueVector()[0].asString(), "inner");

    Value moved(ValueMap{{"k", Value(ValueMap{{"x", Value("y")}})}});
    // The right side refers into the map that the assignment replaces, so its contents have to be
    // taken out before that map is freed.
    moved = std::move(moved.asValueMap()["k"]);
    ASSERT_EQ(moved.getType(), Value::Type::MAP);
    EXPECT_EQ(moved.asValueMap()["x"].asString(), "y");

    Value intKeyed(ValueMapIntKey{{3, Value("three")}});
    intKeyed = intKeyed.asIntKeyMap()[3];
    EXPECT_EQ(intKeyed.asString(), "three");
}

TEST(Value, DescribesWithTabsPerDepth) {
    // Each map printed in this test has one entry, so the expected text does not depend on the
    // iteration order of an unordered map.
    EXPECT_EQ(Value(ValueMap{{"a", Value(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
    EXPECT_EQ(Value(ValueVector{}).getDescription(), "\n[\n]\n");
    EXPECT_EQ(Value(ValueMapIntKey{{7, Value(1.5f)}}).getDescription(), "\n{\n\t7: 1.5000000\n}\n");
    // A nested container starts on a new line after its index, with its brackets at the depth of
    // the entry and its own entries one tab deeper.
    EXPECT_EQ(Value(ValueVector{Value(ValueMap{{"k", Value("x")}}), Value(true)}).getDescription(),
              "\n[\n\t0: \n\t{\n\t\tk: x\n\t}\n\t1: true\n]\n");
    EXPECT_EQ(Value().getDescription(), "\n\n");
}

TEST(Value, SharedNullsAreEmpty) {
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(ValueVectorNull.empty());
    EXPECT_TRUE(ValueMapNull.empty());
    EXPECT_TRUE(ValueMapIntKeyNull.empty());
}

}  // namespace
}  // namespace fern
