#pragma once

#include <cstdint>

#include "renderer/Viewport.h"
#include "scene/Node.h"

namespace fern {

class Scene;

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

// A camera as visits and touches see it: the flag matched against node camera masks, the scene whose
// camera list holds it, and the camera whose pass is running. Projection, viewport and frame buffer
// arrive with the camera's own work.
class Camera : public Node {
public:
    static Camera* create();

    CameraFlag getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }

    void onEnter() override;
    void onExit() override;
    // Moves the camera from its scene's camera list to the new scene's.
    void setScene(Scene* scene);

    // The camera whose pass is running, or through which the event dispatcher offers touches; null
    // otherwise.
    static Camera* _visitingCamera;
    // Pixels of the default frame buffer, written by the GL view whenever its viewport changes.
    static experimental::Viewport _defaultViewport;

private:
    Scene* _scene = nullptr;  // not retained
    CameraFlag _cameraFlag = CameraFlag::DEFAULT;
};

}  // namespace fern
