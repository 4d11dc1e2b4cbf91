/*
 * Holds a plane as normal and distance, by default z = 0.
 */
#pragma once

#include "math/Vec3.h"

namespace fern {

struct Plane {
    Vec3 normal{0.0f, 0.0f, 1.0f};
    float distance = 0.0f;
};

}  // namespace fern
