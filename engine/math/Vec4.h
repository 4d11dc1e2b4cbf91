/*
 * A four-component float vector that Mat4 transforms in full, w included.
 */
#pragma once

namespace fern {

struct Vec4 {
    // Mat4 addresses these as four consecutive floats starting at x, so their order matters.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void scale(float s);

    constexpr bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    constexpr bool operator!=(const Vec4& v) const { return !(*this == v); }
};

}  // namespace fern
