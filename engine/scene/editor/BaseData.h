#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Types.h"

namespace ferneditor {

// The transform and colour of one node at one animation key, and the difference between two keys. The
// colour is held in signed integers so that a difference can be negative.
class BaseData : public fern::Ref {
public:
    BaseData();
    ~BaseData() override;

    virtual void copy(const BaseData* other);
    // This record becomes `to` - `from`. With `limit`, each skew difference is wrapped once into [-pi, pi];
    // `to`'s tween rotate then adds whole turns to skew x and takes them from skew y.
    virtual void subtract(BaseData* from, BaseData* to, bool limit);
    virtual void setColor(const fern::Color4B& color);
    // Each component truncated to a byte.
    virtual fern::Color4B getColor();

    float x = 0;
    float y = 0;
    int32_t zOrder = 0;
    float skewX = 0;
    float skewY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float tweenRotate = 0;
    bool isUseColorInfo = false;
    int32_t a = 255;
    int32_t r = 255;
    int32_t g = 255;
    int32_t b = 255;
};

}  // namespace ferneditor
