/*
 * Checks a record of position, skew, scale, drawing order and colour: its starting values, its
 * copy, and the difference of two records. The difference is taken as the second record minus the
 * first and written into a third, whose own drawing order stays and whose own colour flag has a
 * say in the result. Skews are angles in radians, which can be brought back by one full turn and
 * carry extra tween turns.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/SceneTestKit.h"
#include "scene/editor/BaseData.h"

using fern_test::makeOwned;
using ferneditor::BaseData;

namespace {

constexpr float kTwoPi = 6.2831855f;

TEST(BaseData, AFreshRecordIsUnscaledWhiteAndWithoutColour) {
    auto data = makeOwned<BaseData>();
    EXPECT_EQ(data->x, 0);
    EXPECT_EQ(data->y, 0);
    EXPECT_EQ(data->zOrder, 0);
    EXPECT_EQ(data->skewX, 0);
    EXPECT_EQ(data->skewY, 0);
    EXPECT_EQ(data->scaleX, 1);
    EXPECT_EQ(data->scaleY, 1);
    EXPECT_EQ(data->tweenRotate, 0);
    EXPECT_FALSE(data->isUseColorInfo);
    EXPECT_EQ(data->getColor(), fern::Color4B(255, 255, 255, 255));
}

// Each number is different, so a field copied into the wrong place shows up.
TEST(BaseData, CopyTakesEveryField) {
    auto from = makeOwned<BaseData>();
    from->x = 1;
    from->y = 2;
    from->zOrder = 3;
    from->skewX = 4;
    from->skewY = 5;
    from->scaleX = 6;
    from->scaleY = 7;
    from->tweenRotate = 8;
    from->isUseColorInfo = true;
    from->setColor(fern::Color4B(9, 10, 11, 12));
    auto to = makeOwned<BaseData>();
    to->copy(from.get());
    EXPECT_EQ(to->x, 1);
    EXPECT_EQ(to->y, 2);
    EXPECT_EQ(to->zOrder, 3);
    EXPECT_EQ(to->skewX, 4);
    EXPECT_EQ(to->skewY, 5);
    EXPECT_EQ(to->scaleX, 6);
    EXPECT_EQ(to->scaleY, 7);
    EXPECT_EQ(to->tweenRotate, 8);
    EXPECT_TRUE(to->isUseColorInfo);
    EXPECT_EQ(to->r, 9);
    EXPECT_EQ(to->g, 10);
    EXPECT_EQ(to->b, 11);
    EXPECT_EQ(to->a, 12);
}

TEST(BaseData, SubtractWrapsSkewOnceAndAddsTweenTurns) {
    struct Case {
        const char* name;
        float fromSkewX, fromSkewY, toSkewX, toSkewY;
        float tweenRotate;
        bool limit;
        float skewX, skewY;
    };
    // With the limit, a difference beyond pi either way is moved by one full turn: -3 - 3 = -6
    // becomes about 0.283, while 10 becomes about 3.717 and stays above pi. Tween turns are added
    // to skewX and taken from skewY after that step, which is why one whole turn survives with the
    // limit on.
    const Case cases[] = {
        {"past -pi comes back", 3, 0, -3, 0, 0, true, -6.0f + kTwoPi, 0},
        {"without limit", 3, 0, -3, 0, 0, false, -6.0f, 0},
        {"past pi comes back", 0, -3, 0, 3, 0, true, 0, 6.0f - kTwoPi},
        {"wrapped once only", 0, 0, 10, -10, 0, true, 10 - kTwoPi, -10 + kTwoPi},
        {"inside the range", 0, 0, 3, -3, 0, true, 3, -3},
        {"one tween turn", 0, 0, 0, 0, 1, true, kTwoPi, -kTwoPi},
        {"half a turn on a difference", 1, 1, 2, 0, 0.5f, false, 1 + 3.14159265f, -1 - 3.14159265f},
    };
    for (const Case& c : cases) {
        auto from = makeOwned<BaseData>();
        auto to = makeOwned<BaseData>();
        auto difference = makeOwned<BaseData>();
        from->skewX = c.fromSkewX;
        from->skewY = c.fromSkewY;
        to->skewX = c.toSkewX;
        to->skewY = c.toSkewY;
        to->tweenRotate = c.tweenRotate;
        from->tweenRotate = 5;  // only `to`'s counts
        difference->subtract(from.get(), to.get(), c.limit);
        EXPECT_NEAR(difference->skewX, c.skewX, 1e-5f) << c.name;
        EXPECT_NEAR(difference->skewY, c.skewY, 1e-5f) << c.name;
    }
}

TEST(BaseData, SubtractGivesDifferencesAndKeepsTheDrawingOrder) {
    auto from = makeOwned<BaseData>();
    auto to = makeOwned<BaseData>();
    auto difference = makeOwned<BaseData>();
    from->x = 5;
    from->y = -2;
    from->scaleX = 2;
    from->zOrder = 4;
    to->x = 1;
    to->y = 3;
    to->scaleY = 0.5f;
    to->zOrder = 9;
    // The target's own order stays at 7, where a plain difference would give 9 - 4 = 5.
    difference->zOrder = 7;
    difference->subtract(from.get(), to.get(), true);
    EXPECT_EQ(difference->x, -4);
    EXPECT_EQ(difference->y, 5);
    // Scales that were not set count as 1: 1 - 2 = -1 here, and 0.5 - 1 = -0.5 for scaleY.
    EXPECT_EQ(difference->scaleX, -1);
    EXPECT_EQ(difference->scaleY, -0.5f);
    EXPECT_EQ(difference->zOrder, 7);
}

TEST(BaseData, ColourTakesPartWhenAnyOfTheThreeUsesIt) {
    struct Case {
        bool self, from, to;
    };
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        // New records for every case, because subtract() also writes the colour flag of the
        // difference.
        auto from = makeOwned<BaseData>();
        auto to = makeOwned<BaseData>();
        auto difference = makeOwned<BaseData>();
        from->setColor(fern::Color4B(100, 50, 20, 255));
        to->setColor(fern::Color4B(90, 60, 20, 0));
        difference->isUseColorInfo = c.self;
        from->isUseColorInfo = c.from;
        to->isUseColorInfo = c.to;
        difference->subtract(from.get(), to.get(), false);
        const bool uses = c.self || c.from || c.to;
        const std::string name = std::to_string(c.self) + std::to_string(c.from) + std::to_string(c.to);
        EXPECT_EQ(difference->isUseColorInfo, uses) << name;
        if (uses) {
            EXPECT_EQ(difference->r, -10) << name;
            EXPECT_EQ(difference->g, 10) << name;
            EXPECT_EQ(difference->b, 0) << name;
            // The channels must hold -255 to 255. As bytes they wrap modulo 256, so -10 reads as
            // 246 and -255 as 1.
            EXPECT_EQ(difference->a, -255) << name;
            // Held signed, handed out as bytes.
            EXPECT_EQ(difference->getColor(), fern::Color4B(246, 10, 0, 1)) << name;
        } else {
            // With no flag set the channels become 0, although a fresh record starts out white and
            // the two inputs differ in colour.
            EXPECT_EQ(difference->getColor(), fern::Color4B(0, 0, 0, 0)) << name;
        }
    }
}

}  // namespace
