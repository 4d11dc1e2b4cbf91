#include "scene/Scene.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/FNString.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"

namespace fern {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    // It joins the camera list when the scene enters.
    addChild(_defaultCamera);
    _event = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    _event->retain();
    Camera::_visitingCamera = nullptr;
}

Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (!scene) return nullptr;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::~Scene() {
    Director::getInstance()->getEventDispatcher()->removeEventListener(_event);
    _event->release();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return stringFormat("<Scene | tag = %d>", _tag);
}

void Scene::onProjectionChanged(EventCustom*) {
    if (_defaultCamera) _defaultCamera->initDefault();
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::removeAllChildren() {
    if (_defaultCamera) _defaultCamera->retain();
    Node::removeAllChildrenWithCleanup(true);
    if (_defaultCamera) {
        addChild(_defaultCamera);
        _defaultCamera->release();
    }
}

void Scene::render(Renderer* renderer) {
    Director* director = Director::getInstance();
    const Mat4& transform = getNodeToParentTransform();
    for (Camera* camera : getCameras()) {
        if (!camera->isVisible()) continue;
        Camera::_visitingCamera = camera;

        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        renderer->render();
        director->popMatrix(MatrixStackType::PROJECTION);
    }
    Camera::_visitingCamera = nullptr;
    experimental::FrameBuffer::applyDefaultFBO();
}

void Scene::stepPhysicsAndNavigation(float deltaTime) {}

}  // namespace fern
