#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace fern {

// One finger. Points are in view coordinates: design-resolution points, origin top left, y down.
class Touch : public Ref {
public:
    // How a layer's listener receives touches.
    enum class DispatchMode : int32_t {
        ALL_AT_ONCE = 0,
        ONE_BY_ONE = 1,
    };

    Touch();
    ~Touch() override;

    void setTouchInfo(int id, float x, float y);
    int getID() const { return _id; }

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    // The same points converted to GL coordinates by the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getDelta() const;

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

}  // namespace fern
