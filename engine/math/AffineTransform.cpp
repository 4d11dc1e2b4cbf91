/*
 * Applies and combines 2D affine transforms, mapping x to a*x + c*y + tx and y to b*x + d*y + ty.
 * The functions return new values and leave their inputs alone.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace fern {

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    const double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y;
    const double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y;
    return Vec2(static_cast<float>(t.tx + x), static_cast<float>(t.ty + y));
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float minX = rect.getMinX(), maxX = rect.getMaxX();
    const float minY = rect.getMinY(), maxY = rect.getMaxY();
    // Rotation or skew can make any corner the extreme one, so all four are mapped and the result
    // is their axis-aligned bounding box.
    const Vec2 corners[4] = {
        pointApplyAffineTransform(Vec2(minX, minY), t),
        pointApplyAffineTransform(Vec2(maxX, minY), t),
        pointApplyAffineTransform(Vec2(minX, maxY), t),
        pointApplyAffineTransform(Vec2(maxX, maxY), t),
    };
    // Starting from a real corner rather than 0 keeps the origin out of the box.
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const Vec2& p : corners) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return Rect(left, bottom, right - left, top - bottom);
}

// The offset is applied before t: under a scale of 2, a tx of 3 moves the result by 6.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

// The rotation, in radians, also acts before t, so t's translation is unchanged.
AffineTransform affineTransformRotate(const AffineTransform& t, float angle) {
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    return {k * t.a + s * t.c, k * t.b + s * t.d, k * t.c - s * t.a, k * t.d - s * t.b, t.tx, t.ty};
}

// Points go through t1 first and then t2; swapping them generally changes the result.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
    // The determinant must not be zero: a transform that flattens the plane has no inverse.
    const float g = 1.0f / (t.a * t.d - t.b * t.c);
    return {
        t.d * g, -t.b * g, -t.c * g, t.a * g, g * (t.c * t.ty - t.d * t.tx), g * (t.b * t.tx - t.a * t.ty)};
}

AffineTransform affineTransformFromMat4(const Mat4& m) {
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

}  // namespace fern
