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

    float start() const { return start_; }
    void setStart(float value) { start_ = value; }
    float end() const { return end_; }
    void setEnd(float value) { end_ = value; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_ = 0;
    float end_ = 0;
    [[maybe_unused]] float lastValue_ = 0;
    int interpolationType_ = kIT_Linear;
};

}  // namespace fern
