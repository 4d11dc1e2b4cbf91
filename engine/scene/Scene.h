#pragma once

#include <vector>

#include "scene/Node.h"

namespace fern {

class Camera;

// The root of a scene tree. It owns a default camera and lists the cameras that entered it. Rendering
// and physics hooks arrive with the scene's own work.
class Scene : public Node {
public:
    static Scene* create();

    // Every camera that entered this scene, in the order they entered.
    const std::vector<Camera*>& getCameras() const { return _cameras; }
    Camera* getDefaultCamera() const { return _defaultCamera; }

protected:
    Scene();

    std::vector<Camera*> _cameras;  // not retained: a camera leaves the list when it exits
    Camera* _defaultCamera = nullptr;

    friend class Camera;
};

}  // namespace fern
