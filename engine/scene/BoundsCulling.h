#pragma once

#include <cstdint>

#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Node.h"

namespace fern {

// Whether a node that queues its own command lies in sight of the camera drawing it, kept between frames.
// The renderer is asked again only when the answer may have changed: the node's transform changed, the
// default camera moved, or another camera draws. Sprites and labels hold one each; a new drawing node does
// the same rather than copying the rule.
class BoundsCulling {
public:
    // Runs in every draw of every sprite, so it stays inline.
    bool isInsideBounds(Renderer* renderer, const Mat4& transform, const Size& size, uint32_t flags) {
        Camera* visiting = Camera::_visitingCamera;
        if (visiting != Camera::getDefaultCamera() || (flags & Node::TRANSFORM_DIRTY) ||
            (visiting && visiting->isViewProjectionUpdated())) {
            _insideBounds = renderer->checkVisibility(transform, size);
        }
        return _insideBounds;
    }

private:
    bool _insideBounds = true;
};

}  // namespace fern
