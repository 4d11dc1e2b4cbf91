#include "scene/editor/BaseData.h"

namespace ferneditor {

namespace {

constexpr double kPi = 3.141592653589793;
// The full turn as a float, the value the wrap adds or takes away.
constexpr float kTwoPi = 6.2831855f;

float wrapOnce(float angle) {
    if (angle > kPi) angle += -kTwoPi;
    if (angle < -kPi) angle += kTwoPi;
    return angle;
}

// The one record the editor-data module keeps for the life of the process.
BaseData s_baseData;

}  // namespace

BaseData::BaseData() = default;

BaseData::~BaseData() = default;

void BaseData::copy(const BaseData* other) {
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotate = other->tweenRotate;
    isUseColorInfo = other->isUseColorInfo;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

void BaseData::subtract(BaseData* from, BaseData* to, bool limit) {
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // Once any of the three uses colour, the difference does too.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    if (limit) {
        skewX = wrapOnce(skewX);
        skewY = wrapOnce(skewY);
    }

    if (to->tweenRotate != 0) {
        const double turns = to->tweenRotate * kPi * 2;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void BaseData::setColor(const fern::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

fern::Color4B BaseData::getColor() {
    return fern::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a));
}

}  // namespace ferneditor
