#pragma once

#include <vector>

#include "scene/Node.h"

namespace fern {

class Camera;

// The root of what the director shows. Owns a default camera and lists the cameras that entered it.
class Scene : public Node {
public:
    static Scene* create();

    // Every camera that entered this scene, in the order they entered.
    const std::vector<Camera*>& getCameras() const { return _cameras; }
    Camera* getDefaultCamera() const { return _defaultCamera; }

protected:
    Scene();
    ~Scene() override;

    // Not retained: a camera leaves the list when it exits.
    std::vector<Camera*> _cameras;
    Camera* _defaultCamera = nullptr;

    friend class Camera;
};

}  // namespace fern
