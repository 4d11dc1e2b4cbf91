#pragma once

#include <cstdint>

#include "scene/Node.h"

namespace fern {

enum class CameraFlag : uint16_t {
    DEFAULT = 1,
    USER1 = 1 << 1,
    USER2 = 1 << 2,
    USER3 = 1 << 3,
    USER4 = 1 << 4,
    USER5 = 1 << 5,
    USER6 = 1 << 6,
    USER7 = 1 << 7,
    USER8 = 1 << 8,
};

// A camera as node visits see it: the flag matched against node camera masks, and the camera whose pass
// is running. Projection, viewport and frame buffer arrive with the camera's own work.
class Camera : public Node {
public:
    static Camera* create();

    CameraFlag getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }

    // The camera whose pass is running; null outside a pass.
    static Camera* _visitingCamera;

private:
    CameraFlag _cameraFlag = CameraFlag::DEFAULT;
};

}  // namespace fern
