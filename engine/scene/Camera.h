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

// A view onto its scene. Nodes are seen only by cameras whose flag shares a bit with their mask.
class Camera : public Node {
public:
    // The camera whose pass is running, or the one the event dispatcher is offering touches through.
    static Camera* _visitingCamera;
    // Pixels of the default frame buffer, written by the GL view whenever its viewport changes.
    static experimental::Viewport _defaultViewport;

    static Camera* create();

    CameraFlag getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(CameraFlag flag) { _cameraFlag = flag; }

    void onEnter() override;
    void onExit() override;
    void setScene(Scene* scene);

private:
    Camera();

    Scene* _scene = nullptr;
    CameraFlag _cameraFlag = CameraFlag::DEFAULT;
};

}  // namespace fern
