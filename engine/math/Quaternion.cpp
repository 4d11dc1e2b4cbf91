/*
 * Builds quaternions from an axis and angle or from a matrix, and rescales them to unit length.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "math/Mat4.h"
#include "math/MathBase.h"

namespace fern {

Quaternion::Quaternion(const Vec3& axis, float angle) {
    createFromAxisAngle(axis, angle, this);
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst) {
    const float halfAngle = angle * 0.5f;
    const float sinHalfAngle = std::sin(halfAngle);
    Vec3 unitAxis = axis;
    // The axis may have another length; a zero axis stays zero, leaving only w set.
    unitAxis.normalize();
    dst->x = unitAxis.x * sinHalfAngle;
    dst->y = unitAxis.y * sinHalfAngle;
    dst->z = unitAxis.z * sinHalfAngle;
    dst->w = std::cos(halfAngle);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) {
    // The result flag is dropped: a matrix with a zero-length axis leaves dst as it was.
    m.getRotation(dst);
}

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_EPSILON) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

}  // namespace fern
