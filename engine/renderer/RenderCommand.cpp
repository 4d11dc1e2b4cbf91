/*
 * Sets a command's global order and marks it 3D or 2D, taking a 3D command's depth from the camera
 * being visited and giving a 2D command depth zero.
 */
#include "renderer/RenderCommand.h"

#include "base/Director.h"
#include "renderer/Renderer.h"

namespace fern {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
    _globalOrder = globalZOrder;
    if (flags & FLAG_RENDER_AS_3D) {
        const CameraView& camera = Director::getInstance()->getRenderer()->getCameraView();
        if (camera.visiting) _depth = CameraView::depthInView(camera.view, modelViewTransform);
        set3D(true);
    } else {
        set3D(false);
        _depth = 0;
    }
}

}  // namespace fern
