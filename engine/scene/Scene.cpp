#include "scene/Scene.h"

#include "scene/Camera.h"

namespace fern {

Scene::Scene() {
    _defaultCamera = Camera::create();
    // It joins the camera list when the scene enters.
    addChild(_defaultCamera);
    Camera::_visitingCamera = nullptr;
}

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

}  // namespace fern
