#pragma once

#include "scene/Node.h"

namespace fern {

// The root of a scene tree. Cameras, rendering and physics hooks arrive with the scene's own work.
class Scene : public Node {
public:
    static Scene* create();
};

}  // namespace fern
