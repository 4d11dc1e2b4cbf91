#include "renderer/RenderCommand.h"

#include "scene/Camera.h"
#include "scene/Node.h"

namespace fern {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & Node::RENDER_AS_3D) {
        if (Camera::_visitingCamera) _depth = Camera::_visitingCamera->getDepthInView(modelViewTransform);
        set3D(true);
    } else {
        set3D(false);
        _depth = 0;
    }
}

}  // namespace fern
