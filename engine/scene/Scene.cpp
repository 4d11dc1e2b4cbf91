#include "scene/Scene.h"

#include <new>

#include "scene/Camera.h"

namespace fern {

Scene::Scene() {
    _defaultCamera = Camera::create();
    // It joins the camera list when the scene enters.
    addChild(_defaultCamera);
    Camera::_visitingCamera = nullptr;
}

Scene::~Scene() = default;

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

}  // namespace fern
