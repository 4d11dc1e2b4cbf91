#include "scene/Camera.h"

#include <algorithm>
#include <new>

#include "scene/Scene.h"

namespace fern {

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() = default;

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (camera && camera->init()) {
        camera->autorelease();
        return camera;
    }
    delete camera;
    return nullptr;
}

void Camera::onEnter() {
    if (!_scene) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
    }
}

}  // namespace fern
