/*
 * A 2D float vector used for points and offsets, including a rectangle's origin. The arithmetic
 * operators return new values, while the compound ones and normalize() change the vector in place.
 */
#pragma once

namespace fern {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    float length() const;
    // Leaves unit-length and near-zero vectors untouched.
    void normalize();
    // Component-wise within FLT_EPSILON; == is exact.
    bool equals(const Vec2& other) const;

    constexpr Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    constexpr Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        // Returning the vector itself allows chaining.
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    // Rounding can make computed values differ here; equals() absorbs small differences.
    constexpr bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
    // The middle anchor that widgets and labels use.
    static const Vec2 ANCHOR_MIDDLE;
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
// Halves suggest fractions of a size rather than a distance: 0.5 of a width of 80 is 40.
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};

}  // namespace fern
