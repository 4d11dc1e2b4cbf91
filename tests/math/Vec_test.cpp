/*
 * Checks the two, three and four component vectors with small inputs whose results can be worked
 * out by hand. Besides plain arithmetic, the tests pin down the edges: vectors too short to
 * normalise, the limit of tolerant comparison, and a result written over an input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fern {
namespace {

TEST(Vec2, NormalizeScalesToUnitLength) {
    Vec2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_FLOAT_EQ(v.length(), 1.0f);
}

TEST(Vec2, NormalizeLeavesDegenerateAndUnitVectorsUntouched) {
    // The square of 1e-38f underflows to 0 in a float, so this vector counts as having no length
    // although x is not zero.
    const Vec2 cases[] = {{0, 0}, {1e-38f, 0}, {0, -1}, {1, 0}};
    for (const Vec2& original : cases) {
        Vec2 v = original;
        v.normalize();
        // Comparing bytes is stricter than ==, which would accept -0 in place of 0.
        EXPECT_EQ(std::memcmp(&v, &original, sizeof v), 0) << original.x << "," << original.y;
    }
}

TEST(Vec2, EqualsToleratesLessThanEpsilonWhileEqualityIsExact) {
    const float justAboveHalf = std::nextafter(0.5f, 1.0f);  // 6e-8 away
    const float justAboveOne = std::nextafter(1.0f, 2.0f);   // exactly FLT_EPSILON away
    struct Case {
        Vec2 a, b;
        bool equals, exact;
    } cases[] = {
        {{1, 1}, {1, 1}, true, true},
        {{0.5f, 0.5f}, {0.5f, justAboveHalf}, true, false},
        {{justAboveHalf, 0}, {0.5f, 0}, true, false},
        {{1, 1}, {justAboveOne, 1}, false, false},
        {{1, 1}, {1, 1.001f}, false, false},
    };
    for (const Case& c : cases) {
        // The tolerance is strict: a difference of exactly FLT_EPSILON already makes equals false.
        EXPECT_EQ(c.a.equals(c.b), c.equals) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.a == c.b, c.exact);
        EXPECT_EQ(c.a != c.b, !c.exact);
    }
}

TEST(Vec3, CrossDotAndSubtract) {
    Vec3 d;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &d);
    EXPECT_EQ(d, Vec3(0, 0, 1));
    // x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3.
    Vec3::cross(Vec3(1, 2, 3), Vec3(4, 5, 6), &d);
    EXPECT_EQ(d, Vec3(-3, 6, -3));
    EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, 5, 6)), 32.0f);
    Vec3::subtract(Vec3(4, 5, 6), Vec3(1, 2, 3), &d);
    EXPECT_EQ(d, Vec3(3, 3, 3));
}

TEST(Vec3, CrossMayWriteOverAnInput) {
    Vec3 a(1, 2, 3);
    // y still needs the old a.x. If x were stored first, y would come out as 3*4 - (-3)*6 = 30
    // instead of 6.
    Vec3::cross(a, Vec3(4, 5, 6), &a);
    EXPECT_EQ(a, Vec3(-3, 6, -3));
}

TEST(Vec3, Normalize) {
    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_EQ(v, Vec3(0, 0.6f, 0.8f));
    Vec3 zero;
    // Dividing by a length of zero would leave NaN here.
    zero.normalize();
    EXPECT_EQ(zero, Vec3(0, 0, 0));
}

TEST(Vec4, ScaleMultipliesAllFour) {
    Vec4 v(1, -2, 3, 0.5f);
    v.scale(2);
    EXPECT_EQ(v, Vec4(2, -4, 6, 1));
}

}  // namespace
}  // namespace fern
