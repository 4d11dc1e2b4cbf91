#include "audio/ios/FSFloatInterpolator.h"

#include <cmath>

namespace fern {

bool FSFloatInterpolator::init(int type, float startVal, float endVal) {
    interpolationType_ = type;
    start_ = startVal;
    end_ = endVal;
    return true;
}

float FSFloatInterpolator::interpolate(float t) const {
    if (!(t < 1.0f)) return end_;
    switch (interpolationType_) {
        case kIT_Linear:
            return start_ + (end_ - start_) * t;
        case kIT_SCurve: {
            const double td = t;
            const auto factor = static_cast<float>(td * td * (3.0 - 2.0 * td));
            return start_ + factor * (end_ - start_);
        }
        case kIT_Exponential:
            // Rising, the curve starts 0.001 below its start and so needs its own value at t = 0.
            if (end_ > start_) {
                if (t == 0.0f) return start_;
                return start_ + (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f) * (end_ - start_);
            }
            return start_ + (end_ - start_) * (1.0f - std::pow(2.0f, -10.0f * t));
        default:
            return 0.0f;
    }
}

}  // namespace fern
