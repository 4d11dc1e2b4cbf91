/*
 * A rotation quaternion with vector part x, y, z and scalar part w, convertible from an axis and
 * angle or from a matrix.
 */
#pragma once

#include "math/Vec3.h"

namespace fern {

class Mat4;

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Makes the default the identity rotation.
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // angle in radians
    Quaternion(const Vec3& axis, float angle);

    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* dst);
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);
    // Leaves unit-length and near-zero quaternions untouched.
    void normalize();

    constexpr bool operator==(const Quaternion& q) const {
        // Compares components, not rotations: q and -q turn a vector alike yet are unequal.
        return x == q.x && y == q.y && z == q.z && w == q.w;
    }
    constexpr bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

}  // namespace fern
