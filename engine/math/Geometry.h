/*
 * Value types for 2D sizes and rectangles, in plain floats. A rectangle stores its origin and
 * size, and its far edges are computed on request, so moving the origin shifts both edges without
 * further updates.
 */
#pragma once

#include "math/Vec2.h"

namespace fern {

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // Component-wise within FLT_EPSILON; == is exact.
    bool equals(const Size& other) const;

    constexpr Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    constexpr Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    constexpr Size operator*(float a) const { return Size(width * a, height * a); }
    // No guard against 0: the result follows IEEE rules.
    constexpr Size operator/(float a) const { return Size(width / a, height / a); }
    constexpr bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    constexpr bool operator!=(const Size& s) const { return !(*this == s); }

    static const Size ZERO;
};

// Defined outside the struct because a constexpr object of Size needs the complete type; inline
// lets several sources include the header.
inline constexpr Size Size::ZERO{0.0f, 0.0f};

// Origin is the lower-left corner (y up); negative sizes are kept as given.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float w, float h) {
        origin = Vec2(x, y);
        size = Size(w, h);
    }

    float getMinX() const { return origin.x; }
    // With a negative width this lies left of getMinX(), since nothing reorders the edges.
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const Rect& other) const;
    // Edges belong to the rectangle.
    bool containsPoint(const Vec2& point) const {
        // A rectangle at x = 10 with width 20 accepts x from 10 to 30 inclusive. With width -5 the
        // test would need x >= 10 and x <= 5, so no point is inside.
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    // Rectangles that merely touch intersect.
    bool intersectsRect(const Rect& other) const;

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace fern
