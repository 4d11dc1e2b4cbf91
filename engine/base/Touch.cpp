/*
 * Keeps a touch's start, previous and current points in view coordinates and converts them through
 * the director only when asked.
 */
#include "base/Touch.h"

#include "base/Director.h"

namespace fern {

Touch::Touch() = default;

Touch::~Touch() = default;

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _prevPoint = _point;
    _point = Vec2(x, y);
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        // The first update leaves no delta.
        _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(_prevPoint);
}

// Both points are converted before subtracting, so the delta follows the GL axes too.
Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

}  // namespace fern
