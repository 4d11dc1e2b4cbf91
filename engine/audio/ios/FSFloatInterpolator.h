#pragma once

#include "base/Ref.h"

namespace fern {

// Interpolation curves.
constexpr int kIT_Linear = 0;
constexpr int kIT_SCurve = 1;
constexpr int kIT_Exponential = 2;

// A value moving from start to end along a curve as t goes from 0 to 1.
class FSFloatInterpolator : public Ref {
public:
    FSFloatInterpolator() = default;
    bool init(int type, float startVal, float endVal);

    // The end value from t = 1 on (and for a t that is not a number); 0 for an unknown curve.
    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float value) { _start = value; }
    float end() const { return _end; }
    void setEnd(float value) { _end = value; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start = 0;
    float _end = 0;
    [[maybe_unused]] float _lastValue = 0;
    int _interpolationType = kIT_Linear;
};

}  // namespace fern
