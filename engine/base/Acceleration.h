#pragma once

#include "base/Ref.h"

namespace fern {

// One accelerometer sample: x, y, z in units of gravity, the timestamp in seconds.
class Acceleration : public Ref {
public:
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

}  // namespace fern
