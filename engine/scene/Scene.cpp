/*
 * Draws its tree once for each visible camera and holds what those passes need: the sorted camera
 * list, a default camera that follows the director's projection, and optional physics and
 * navigation objects. render puts the current camera in Camera::_visitingCamera, loads its matrix,
 * queues the tree by visiting it and flushes the renderer before turning to the next camera.
 */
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
#include "scene/navmesh/NavMesh.h"
#include "scene/physics3d/Physics3DWorld.h"

namespace fern {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    // It joins the camera list when the scene enters.
    addChild(_defaultCamera);
    _event = getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [this](EventCustom* event) { onProjectionChanged(event); });
    // Held so that the pointer is still good in the destructor, which hands it back to the
    // dispatcher.
    _event->retain();
    Camera::_visitingCamera = nullptr;
}

Scene* Scene::create() {
    return createWith(new (std::nothrow) Scene(), &Scene::init);
}

Scene::~Scene() {
    if (_physics3DWorld) _physics3DWorld->release();
    if (_physics3dDebugCamera) _physics3dDebugCamera->release();
    if (_navMesh) _navMesh->release();
    // The listener's function captures this, so it must be gone before the scene is. The reference
    // is dropped only after the dispatcher has used the pointer.
    getEventDispatcher()->removeEventListener(_event);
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
    // This is the live list, not a copy, so no camera may enter or leave while a caller loops over
    // it, as render does.
    return _cameras;
}

void Scene::removeAllChildren() {
    // The base call takes the default camera out too and drops the child list's reference. The
    // extra one keeps the camera alive until it is added again.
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
    Camera* defaultCamera = nullptr;
    for (Camera* camera : getCameras()) {
        if (!camera->isVisible()) continue;
        Camera::_visitingCamera = camera;
        if (camera->getCameraFlag() == CameraFlag::DEFAULT) defaultCamera = camera;

        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
        camera->apply();
        camera->clearBackground();
        visit(renderer, transform, 0);
        if (_navMesh && _navMeshDebugCamera == camera) _navMesh->debugDraw(renderer);
        // Flushed inside the loop, while this camera's projection and frame buffer are in force;
        // commands left over would be drawn with the next camera's.
        renderer->render();
        director->popMatrix(MatrixStackType::PROJECTION);
    }

    Camera* physicsCamera = _physics3dDebugCamera ? _physics3dDebugCamera : defaultCamera;
    // Without a camera to look through there is no view to draw the lines in.
    if (_physics3DWorld && _physics3DWorld->isDebugDrawEnabled() && physicsCamera) {
        director->pushMatrix(MatrixStackType::PROJECTION);
        director->loadMatrix(MatrixStackType::PROJECTION, physicsCamera->getViewProjectionMatrix());
        _physics3DWorld->debugDraw(renderer);
        renderer->render();
        director->popMatrix(MatrixStackType::PROJECTION);
    }
    Camera::_visitingCamera = nullptr;
    experimental::FrameBuffer::applyDefaultFBO();
}

void Scene::stepPhysicsAndNavigation(float deltaTime) {
    if (_physics3DWorld) _physics3DWorld->stepSimulate(deltaTime);
    if (_navMesh) _navMesh->update(deltaTime);
}

void Scene::setPhysics3DWorld(Physics3DWorld* world) {
    assignRetained(_physics3DWorld, world);
}

void Scene::setPhysics3DDebugCamera(Camera* camera) {
    assignRetained(_physics3dDebugCamera, camera);
}

void Scene::setNavMesh(NavMesh* navMesh) {
    assignRetained(_navMesh, navMesh);
}

}  // namespace fern
