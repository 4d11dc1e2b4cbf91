/*
 * Scales a four-component vector in place, w included.
 */
#include "math/Vec4.h"

namespace fern {

void Vec4::scale(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
}

}  // namespace fern
