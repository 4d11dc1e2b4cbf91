#pragma once

#include <string>
#include <vector>

#include "scene/Node.h"

namespace fern {

class Camera;
class EventCustom;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class Renderer;

// The root of what the director shows: window-sized and centred, with a default camera, drawn once per
// visible camera that entered it.
class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;

    bool init() override;
    std::string getDescription() const override;

    // Every camera that entered this scene, sorted by render order (cameras of equal order in the order
    // they entered).
    const std::vector<Camera*>& getCameras();
    Camera* getDefaultCamera() const { return _defaultCamera; }
    // The cameras are sorted again before their next use.
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    // Removes every child but the default camera.
    void removeAllChildren() override;

    // One pass per visible camera: its projection, frame buffer, viewport and background, then the visit and
    // the renderer's flush. The default frame buffer is bound afterwards.
    void render(Renderer* renderer);
    // Steps the 3D physics world and the navigation mesh, when set.
    void stepPhysicsAndNavigation(float deltaTime);

    // Retained; may be null.
    void setPhysics3DWorld(Physics3DWorld* world);
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
    // The camera whose view the physics debug lines are drawn in; without one, the last camera of the pass
    // with the default flag. Retained; may be null.
    void setPhysics3DDebugCamera(Camera* camera);
    // Retained; may be null.
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh; }
    // The camera in whose pass the navigation mesh draws its debug geometry. Not retained.
    void setNavMeshDebugCamera(Camera* camera) { _navMeshDebugCamera = camera; }

    // The default camera is set up again for the director's new projection.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    std::vector<Camera*> _cameras;  // not retained: a camera leaves the list when it exits
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;      // retained
    Physics3DWorld* _physics3DWorld = nullptr;  // retained
    Camera* _physics3dDebugCamera = nullptr;    // retained
    NavMesh* _navMesh = nullptr;                // retained
    Camera* _navMeshDebugCamera = nullptr;      // not retained

    friend class Camera;
};

// Whether the scene is a transition (TransitionScene.h), which takes over the exit and the entry of the
// two scenes it joins. Answered here so that the director needs no more than this header.
bool isTransitionScene(const Scene* scene);

}  // namespace fern
