#pragma once

#include <string>
#include <vector>

#include "scene/Node.h"

namespace fern {

class Camera;
class EventCustom;
class EventListenerCustom;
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
    // Physics and navigation hooks; this system sets none, so nothing steps.
    void stepPhysicsAndNavigation(float deltaTime);

    // The default camera is set up again for the director's new projection.
    void onProjectionChanged(EventCustom* event);

protected:
    Scene();

    std::vector<Camera*> _cameras;  // not retained: a camera leaves the list when it exits
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;  // retained

    friend class Camera;
};

}  // namespace fern
