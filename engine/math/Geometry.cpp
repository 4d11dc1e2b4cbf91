/*
 * Compares sizes and rectangles with a tolerance, and tests overlap by ruling out separation.
 */
#include "math/Geometry.h"

#include <cfloat>
#include <cmath>

namespace fern {

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < FLT_EPSILON && std::fabs(height - other.height) < FLT_EPSILON;
}

bool Rect::equals(const Rect& other) const {
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::intersectsRect(const Rect& other) const {
    // Along x, spans 0..10 and 10..20 overlap: 10 < 10 is false, so neither side counts as
    // separate.
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || getMaxY() < other.getMinY() ||
             other.getMaxY() < getMinY());
}

}  // namespace fern
