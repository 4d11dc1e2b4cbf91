/*
 * Asks the renderer for a node's visibility again only when the visiting camera is not the default
 * one, the node's transform is dirty or the camera's view projection was updated; otherwise the
 * last answer stands.
 */
#include "scene/BoundsCulling.h"

#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Node.h"

namespace fern {

bool BoundsCulling::isInsideBounds(Renderer* renderer, const Mat4& transform, const Size& size,
                                   uint32_t flags) {
    Camera* visiting = Camera::_visitingCamera;
    if (visiting != Camera::getDefaultCamera() || (flags & Node::TRANSFORM_DIRTY) ||
        (visiting && visiting->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, size);
    }
    return _insideBounds;
}

}  // namespace fern
