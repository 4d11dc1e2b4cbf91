/*
 * A 3D float vector for positions, directions and scales. Mat4 uses it to build camera axes and to
 * return decomposed parts, and its static operations write to a caller-supplied dst.
 */
#pragma once

namespace fern {

struct Vec3 {
    // Keep x, y and z adjacent and in this order: cross() and Mat4::transformVector pass the
    // address of x as an array of three floats.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }

    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float dot(const Vec3& v) const { return dot(*this, v); }
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst);
    // Leaves unit-length and near-zero vectors untouched.
    void normalize();

    constexpr Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    constexpr Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    constexpr Vec3 operator-() const { return Vec3(-x, -y, -z); }
    constexpr Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    constexpr bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    constexpr bool operator!=(const Vec3& v) const { return !(*this == v); }
};

}  // namespace fern
