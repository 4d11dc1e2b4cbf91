/*
 * Implements the 3D vector operations that write through a pointer or in place.
 */
#include "math/Vec3.h"

#include <cmath>

#include "math/MathBase.h"
#include "math/MathUtil.h"

namespace fern {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst) {
    // Passes each vector as three consecutive floats; dst may be a or b.
    MathUtil::crossVec3(&a.x, &b.x, &dst->x);
}

void Vec3::subtract(const Vec3& a, const Vec3& b, Vec3* dst) {
    dst->x = a.x - b.x;
    dst->y = a.y - b.y;
    dst->z = a.z - b.z;
}

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    // One division, then three multiplications.
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

}  // namespace fern
