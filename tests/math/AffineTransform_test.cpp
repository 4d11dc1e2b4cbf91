/*
 * Checks the 2D affine transform functions: mapping points and rectangles, concatenating,
 * inverting, translating, rotating, and taking a transform out of a 4x4 matrix. Transforms are
 * written as a, b, c, d, tx, ty, where a and b are what the x axis maps to and c and d what the y
 * axis maps to. Results that whole numbers give exactly are compared exactly, while those that
 * pass through sines or divisions get a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/AffineTransform.h"

namespace fern {
namespace {

constexpr AffineTransform kIdentity{1, 0, 0, 1, 0, 0};

// Compares without any tolerance, so it fits only results that floats hold exactly.
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

// The identity, a skewed scale, a 30 degree turn with a move, and a mirror image. None has a zero
// determinant, which the inverse test relies on.
const AffineTransform kSamples[] = {
    {1, 0, 0, 1, 0, 0},
    {2, 0.5f, -0.25f, 3, 10, -20},
    {0.8660254f, 0.5f, -0.5f, 0.8660254f, 7.5f, 3},
    {-1, 0, 0, 1, 100, 0},
};

TEST(AffineTransform, PointMapsWithColumnOrder) {
    const Vec2 p = pointApplyAffineTransform(Vec2(1, 2), {2, 3, 4, 5, 10, 20});
    // x is a·x + c·y + tx = 2 + 8 + 10 = 20, and y is b·x + d·y + ty = 3 + 10 + 20 = 33. Swapping
    // b and c would give other values.
    EXPECT_EQ(p, Vec2(2 * 1 + 4 * 2 + 10, 3 * 1 + 5 * 2 + 20));
}

TEST(AffineTransform, PointIsComputedInDoublePrecision) {
    // In float 1e8 + 1 rounds back to 1e8 and the translation would cancel everything.
    const Vec2 p = pointApplyAffineTransform(Vec2(1e8f, 1), {1, 0, 1, 1, -1e8f, 0});
    EXPECT_EQ(p.x, 1.0f);
}

TEST(AffineTransform, ConcatWithIdentityOnEitherSideIsUnchanged) {
    for (const AffineTransform& t : kSamples) {
        EXPECT_TRUE(sameTransform(affineTransformConcat(t, kIdentity), t));
        EXPECT_TRUE(sameTransform(affineTransformConcat(kIdentity, t), t));
    }
}

TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst) {
    const AffineTransform scale{2, 0, 0, 2, 0, 0};
    const AffineTransform move{1, 0, 0, 1, 5, 0};
    // Scaling first takes (1, 1) to (2, 2) and then to (7, 2); moving first takes it to (6, 1) and
    // then to (12, 2).
    EXPECT_EQ(pointApplyAffineTransform(Vec2(1, 1), affineTransformConcat(scale, move)), Vec2(7, 2));
    EXPECT_EQ(pointApplyAffineTransform(Vec2(1, 1), affineTransformConcat(move, scale)), Vec2(12, 2));
}

TEST(AffineTransform, InverseUndoesTheTransform) {
    for (const AffineTransform& t : kSamples) {
        const Vec2 point(3.5f, -7.25f);
        const Vec2 back =
            pointApplyAffineTransform(pointApplyAffineTransform(point, t), affineTransformInvert(t));
        EXPECT_NEAR(back.x, point.x, 1e-4f);
        EXPECT_NEAR(back.y, point.y, 1e-4f);
    }
}

TEST(AffineTransform, InverseOfSingularTransformIsNotFinite) {
    // The determinant is 1·4 - 2·2 = 0. The division is not guarded, so a caller who may hold such
    // a transform has to test the result.
    const AffineTransform inv = affineTransformInvert({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(inv.a));
}

TEST(AffineTransform, TranslateAppliesInTheTransformsOwnSpace) {
    const AffineTransform scaled{2, 0, 0, 3, 1, 1};
    const AffineTransform t = affineTransformTranslate(scaled, 5, 7);
    // The offset goes through the scale before it is added: 2·5 + 1 = 11 and 3·7 + 1 = 22.
    EXPECT_TRUE(sameTransform(t, {2, 0, 0, 3, 11, 22}));
}

TEST(AffineTransform, RotateQuarterTurn) {
    const AffineTransform t = affineTransformRotate(kIdentity, 3.14159265f / 2);
    const Vec2 p = pointApplyAffineTransform(Vec2(1, 0), t);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    // Rotating changes a to d only, so the translation stays exactly zero.
    EXPECT_EQ(t.tx, 0);
    EXPECT_EQ(t.ty, 0);
}

TEST(AffineTransform, RectUnderQuarterTurnGivesItsBoundingBox) {
    const AffineTransform t = affineTransformRotate({1, 0, 0, 1, 100, 50}, 3.14159265f / 2);
    // The turn comes before the move, so (x, y) goes to (100 - y, 50 + x). x from 10 to 40 and y
    // from 20 to 60 become 40 to 80 and 60 to 90.
    const Rect r = rectApplyAffineTransform(Rect(10, 20, 30, 40), t);
    EXPECT_GE(r.size.width, 0);
    EXPECT_GE(r.size.height, 0);
    EXPECT_NEAR(r.origin.x, 40, 1e-4f);
    EXPECT_NEAR(r.origin.y, 60, 1e-4f);
    EXPECT_NEAR(r.size.width, 40, 1e-4f);
    EXPECT_NEAR(r.size.height, 30, 1e-4f);
}

TEST(AffineTransform, FromMat4DropsTheZRowAndColumn) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    // Each element holds its index plus one, so the expected numbers name elements 0, 1, 4, 5, 12
    // and 13.
    EXPECT_TRUE(sameTransform(affineTransformFromMat4(m), {1, 2, 5, 6, 13, 14}));
}

}  // namespace
}  // namespace fern
