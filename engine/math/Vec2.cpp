/*
 * Provides the length, normalization and tolerant comparison of 2D vectors.
 */
#include "math/Vec2.h"

#include <cfloat>
#include <cmath>

#include "math/MathBase.h"

namespace fern {

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

void Vec2::normalize() {
    float n = x * x + y * y;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

bool Vec2::equals(const Vec2& other) const {
    // The tolerance is absolute: for coordinates around 1000, neighbouring floats already differ
    // by more than it.
    return std::fabs(x - other.x) < FLT_EPSILON && std::fabs(y - other.y) < FLT_EPSILON;
}

}  // namespace fern
