#include "scene/Camera.h"

namespace fern {

Camera* Camera::_visitingCamera = nullptr;

Camera* Camera::create() {
    auto* camera = new Camera();
    if (!camera->init()) {
        delete camera;
        return nullptr;
    }
    camera->autorelease();
    return camera;
}

}  // namespace fern
