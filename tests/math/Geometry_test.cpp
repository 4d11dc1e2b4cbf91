/*
 * Pins down the edge rules of rectangles and sizes: borders count as inside, negative sizes are
 * kept as given, and equals allows a small difference. The containment and intersection tests run
 * over tables whose misses lie just 0.001 beyond an edge, so that a wrong comparison at the border
 * shows up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Geometry.h"

namespace fern {
namespace {

TEST(Rect, ContainsPointIncludesEdges) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        // Both the near and the far edges belong to the rectangle, so two rectangles side by side
        // share the points of their common edge.
        Vec2 point;
        bool inside;
    } cases[] = {
        {{0, 0}, true},        {{10, 10}, true},      {{5, 5}, true},        {{10, 0}, true},
        {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, -0.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(Rect, IntersectsWhenOverlappingOrTouching) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        // An overlap without any area is enough: sharing a single corner point counts.
        Rect other;
        bool intersects;
    } cases[] = {
        {{10, 10, 5, 5}, true},       // touches a corner
        {{-5, -5, 5, 5}, true},       // touches the opposite corner
        {{2, 2, 3, 3}, true},         // inside
        {{-5, -5, 20, 20}, true},     // encloses
        {{10.001f, 0, 5, 5}, false},  // right of
        {{-5.001f, 0, 5, 5}, false},  // left of
        {{0, 10.001f, 5, 5}, false},  // above
        {{0, -5.001f, 5, 5}, false},  // below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        // Asked the other way round too, since the answer must not depend on which rectangle is
        // asked.
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
    }
}

TEST(Rect, BoundsComeFromOriginAndSizeWithoutNormalising) {
    const Rect r(5, 6, -2, 3);
    EXPECT_FLOAT_EQ(r.getMinX(), 5);
    // 5 + (-2) = 3, so the maximum lies below the minimum.
    EXPECT_FLOAT_EQ(r.getMaxX(), 3);
    EXPECT_FLOAT_EQ(r.getMinY(), 6);
    EXPECT_FLOAT_EQ(r.getMaxY(), 9);
    // x = 4 lies between the two edges, but nothing can be at least 5 and at most 3, so a negative
    // width contains no point.
    EXPECT_FALSE(r.containsPoint(Vec2(4, 7)));
}

TEST(Rect, EqualsWithinEpsilon) {
    // The next float above 0.5, about 6e-8 away: different in its bits but well within the
    // tolerance.
    const float nudged = std::nextafter(0.5f, 1.0f);
    EXPECT_TRUE(Rect(0.5f, 0, 0.5f, 1).equals(Rect(nudged, 0, nudged, 1)));
    EXPECT_FALSE(Rect(0, 0, 1, 1).equals(Rect(0, 0, 1, 1.001f)));
    EXPECT_FALSE(Rect(0, 0, 1, 1).equals(Rect(0.001f, 0, 1, 1)));
}

TEST(Size, ArithmeticAndComparisons) {
    EXPECT_EQ(Size(1, 2) + Size(3, 4), Size(4, 6));
    EXPECT_EQ(Size(1, 2) - Size(3, 4), Size(-2, -2));
    EXPECT_EQ(Size(1, 2) * 2, Size(2, 4));
    EXPECT_EQ(Size(1, 2) / 2, Size(0.5f, 1));
    // Division by zero is passed on as infinity and not caught.
    EXPECT_TRUE(std::isinf((Size(1, 2) / 0).width));

    const Size a(0.5f, 0.5f), b(std::nextafter(0.5f, 1.0f), 0.5f);
    EXPECT_TRUE(a.equals(b));
    // The operators compare exactly, unlike equals, so the same pair is equal by one and unequal
    // by the other.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace fern
