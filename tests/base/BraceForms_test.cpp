/*
 * Checks how points, sizes and rectangles are read from text in braces, and the splitting beneath
 * such forms. Malformed text gives a zero value instead of an error.
 */
#include "base/BraceForms.h"

#include <gtest/gtest.h>

namespace fern {
namespace {

TEST(BraceForms, PointsAndSizes) {
    // Text outside the braces is ignored, while a missing, extra or empty number or a nested brace
    // spoils the whole value.
    struct Case {
        const char* text;
        Vec2 point;
    } cases[] = {
        {"{3,4}", Vec2(3, 4)},
        {"{1.5, 2 }", Vec2(1.5f, 2)},
        {"{-0.123456789,1e2}", Vec2(-0.1234567f, 100)},
        {"x{3,4}y", Vec2(3, 4)},
        {"{3,4,5}", Vec2()},
        {"{3}", Vec2()},
        {"3,4", Vec2()},
        {"{,4}", Vec2()},
        {"{3,}", Vec2()},
        {"{{3,4}}", Vec2()},
        {"}3,4{", Vec2()},
        {"{}", Vec2()},
        {"", Vec2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Sizes follow the same rules as points, so one table serves both.
        EXPECT_EQ(pointFromString(c.text), c.point);
        EXPECT_EQ(sizeFromString(c.text), Size(c.point.x, c.point.y));
    }
}

TEST(BraceForms, SplitKeepsTwoNonEmptyPieces) {
    // The old entry shows that the list is replaced, not added to. Spaces stay in the pieces, and
    // a failed split leaves the list empty.
    std::vector<std::string> pieces{"stale"};
    EXPECT_TRUE(splitBracedList("{ a ,b}", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{" a ", "b"}));
    EXPECT_FALSE(splitBracedList("{a,,b}", pieces));
    EXPECT_TRUE(pieces.empty());
}

TEST(BraceForms, Rectangles) {
    struct Case {
        const char* text;
        Rect rect;
    } cases[] = {
        {"{{1,2},{3,4}}", Rect(1, 2, 3, 4)},
        {"{{-1.5, 2}, {30, 40.25}}", Rect(-1.5f, 2, 30, 40.25f)},
        {"{{1,2}}", Rect()},
        {"{{1,2},{3}}", Rect()},
        {"{{1,2,3},{4,5}}", Rect()},
        {"{{1,2}{3,4}}", Rect()},
        {"", Rect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect rect = rectFromString(c.text);
        EXPECT_EQ(rect.origin, c.rect.origin);
        EXPECT_EQ(rect.size, c.rect.size);
    }
}

}  // namespace
}  // namespace fern
