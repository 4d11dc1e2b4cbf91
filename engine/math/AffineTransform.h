#pragma once

#include "math/Geometry.h"
#include "math/Mat4.h"

namespace fern {

// Maps a point by x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;
};

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The axis-aligned bounds of the transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The translation is applied first, in the transform's own space.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty);
// angle in radians
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 applied first, then t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Only meant for invertible node transforms: a singular one yields infinities or NaNs.
AffineTransform affineTransformInvert(const AffineTransform& t);
// Drops the z row and column.
AffineTransform affineTransformFromMat4(const Mat4& m);

}  // namespace fern
