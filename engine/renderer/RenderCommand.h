#pragma once

#include <cstdint>

#include "math/Mat4.h"

namespace fern {

// A record of drawing, owned by the node that issues it and reused every frame. The renderer holds it by
// pointer from the add until the end of the frame's render, and dispatches on its type.
class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // The bit of the visit flags that asks for 3D drawing; nodes pass it down their visits.
    static constexpr uint32_t FLAG_RENDER_AS_3D = 8;

    virtual ~RenderCommand() = default;

    // Stores the global order; with the render-as-3D flag the command joins the 3D groups at the visiting
    // camera's depth of `modelViewTransform`.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0;
};

}  // namespace fern
