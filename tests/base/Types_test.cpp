/*
 * Checks the colour types, their conversions into each other, the named constants and the shared
 * blend settings. Bytes and floats do not map one to one, so most cases sit where rounding, range
 * or the direction of a comparison changes the outcome. The tests are independent of each other
 * and work on values alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Types.h"

namespace fern {
namespace {

TEST(Color, FloatToByteTruncatesAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The result is the value times 255 with the fraction cut off: 0.5 gives 127.5 and so 127, and
    // 0.65 gives 165.75 and so 165. In C++, casting a NaN or an out-of-range float to a byte is
    // undefined, so those inputs need handling before the cast.
    struct Case {
        float in;
        uint8_t out;
    } cases[] = {
        {0, 0},      {1, 255},   {0.5f, 127}, {0.999f, 254}, {0.65f, 165}, {-0.001f, 0},
        {1.5f, 255}, {300, 255}, {inf, 255},  {-0.2f, 0},    {-inf, 0},    {nan, 0},
    };
    for (const Case& c : cases) {
        const Color4B b(Color4F(c.in, c.in, c.in, c.in));
        EXPECT_EQ(b, Color4B(c.out, c.out, c.out, c.out)) << c.in;
    }
}

TEST(Color, OrangeConvertsAndComparesAsymmetrically) {
    EXPECT_EQ(Color4B(Color4F(1, 0.5f, 0, 1)), Color4B::ORANGE);
    // The type on the left decides. Here 127 becomes 127/255, about 0.498, which is not 0.5; with
    // the bytes on the left, 0.5 becomes 127 and matches.
    EXPECT_FALSE(Color4F::ORANGE == Color4B::ORANGE);
    EXPECT_TRUE(Color4F::ORANGE != Color4B::ORANGE);
    EXPECT_TRUE(Color4B::ORANGE == Color4F::ORANGE);
    EXPECT_FALSE(Color4B::ORANGE != Color4F::ORANGE);
    EXPECT_TRUE(Color4F::WHITE == Color4B::WHITE);
}

TEST(Color, ByteToFloatComparisonOutOfRangeIsSimplyUnequal) {
    // Saturation must not take part in comparing: 2 would turn into 255 and match white, just as
    // -1 and NaN would turn into 0 and match black.
    EXPECT_FALSE(Color4B::WHITE == Color4F(2, 1, 1, 1));
    EXPECT_FALSE(Color4B::BLACK == Color4F(-1, 0, 0, 1));
    EXPECT_FALSE(Color4B::BLACK == Color4F(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1));
}

TEST(Color, ThreeAndFourByteConversions) {
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    // Three bytes carry no alpha, so the result is opaque; the other direction drops alpha.
    EXPECT_EQ(Color4B(Color3B(1, 2, 3)), Color4B(1, 2, 3, 255));
    EXPECT_NE(Color4B(1, 2, 3, 4), Color4B(1, 2, 3, 5));
}

TEST(Color, NamedConstants) {
    struct Case {
        const char* name;
        Color3B bytes3;
        Color4B bytes4;
        Color4F floats;
        // The byte and float constants are separate values, so neither may be derived from the
        // other: GRAY has 166 as bytes, while its 0.65 would convert to 165.
        Color3B expected;
        float expectedFloat[3];
    } cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes3, c.expected) << c.name;
        // Widening the expected bytes sets alpha to 255, so this also checks that each constant is
        // opaque.
        EXPECT_EQ(c.bytes4, Color4B(c.expected)) << c.name;
        EXPECT_EQ(c.floats, Color4F(c.expectedFloat[0], c.expectedFloat[1], c.expectedFloat[2], 1)) << c.name;
    }
    EXPECT_EQ(ColorOrange, Color3B::ORANGE);
    EXPECT_EQ(PointZero, Vec2(0, 0));
    EXPECT_TRUE(EMPTY_STRING.empty());
}

TEST(BlendFunc, SharedSettings) {
    // Written as plain numbers so that a changed constant shows up here. The last two settings
    // differ only in their first factor.
    EXPECT_EQ(BlendFunc::BLEND_OFF, (BlendFunc{1, 0}));
    EXPECT_EQ(BlendFunc::BLEND_PREMULTIPLIED, (BlendFunc{1, 0x303}));
    EXPECT_EQ(BlendFunc::BLEND_STRAIGHT, (BlendFunc{0x302, 0x303}));
    EXPECT_EQ(BlendFuncDisable, BlendFunc::BLEND_OFF);
}

}  // namespace
}  // namespace fern
