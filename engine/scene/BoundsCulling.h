#pragma once

#include <cstdint>

#include "math/Geometry.h"
#include "math/Mat4.h"

namespace fern {

class Renderer;

// Whether a node that queues its own command lies in sight of the camera drawing it, kept between frames.
// The renderer is asked again only when the answer may have changed: the node's transform changed, the
// default camera moved, or another camera draws. Sprites and labels hold one each; a new drawing node does
// the same rather than copying the rule.
class BoundsCulling {
public:
    // Out of line, so that the headers of sprites and labels need neither the renderer's nor the camera's:
    // it runs in every draw of every sprite, and measured the same per sprite as inline.
    bool isInsideBounds(Renderer* renderer, const Mat4& transform, const Size& size, uint32_t flags);

private:
    bool _insideBounds = true;
};

}  // namespace fern
