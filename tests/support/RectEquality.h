#pragma once

#include <ostream>

#include "math/Geometry.h"

namespace fern {

// For EXPECT_EQ on rectangles; found through argument-dependent lookup.
inline bool operator==(const Rect& a, const Rect& b) {
    return a.equals(b);
}

inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

}  // namespace fern
