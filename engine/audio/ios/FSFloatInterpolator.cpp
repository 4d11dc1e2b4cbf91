/*
 * Computes a value between a start and an end for a progress t, along a linear, smoothstep or
 * exponential curve.
 */
#include "audio/ios/FSFloatInterpolator.h"

#include <cmath>

namespace fern {

bool FSFloatInterpolator::init(int type, float startVal, float endVal) {
    _interpolationType = type;
    _start = startVal;
    _end = endVal;
    return true;
}

float FSFloatInterpolator::interpolate(float t) const {
    if (!(t < 1.0f)) return _end;
    switch (_interpolationType) {
        case kIT_Linear:
            return _start + (_end - _start) * t;
        case kIT_SCurve: {
            const double td = t;
            // The curve is flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.156, and t = 0.5
            // gives one half.
            const auto factor = static_cast<float>(td * td * (3.0 - 2.0 * td));
            return _start + factor * (_end - _start);
        }
        case kIT_Exponential:
            // Rising, the curve starts 0.001 below its start and so needs its own value at t = 0.
            if (_end > _start) {
                if (t == 0.0f) return _start;
                return _start + (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f) * (_end - _start);
            }
            // The factor is 0 at t = 0 but only about 0.999 just below 1; the early return above
            // supplies the exact end.
            return _start + (_end - _start) * (1.0f - std::pow(2.0f, -10.0f * t));
        default:
            return 0.0f;
    }
}

}  // namespace fern
