#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace fern {

// Drawing done by its owner: the renderer flushes what it batched, then calls `func`.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }

    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags) {
        RenderCommand::init(globalZOrder, modelViewTransform, flags);
    }
    // Only the global order; the 3D flag and the depth keep their values.
    void init(float globalZOrder) { _globalOrder = globalZOrder; }

    // Does nothing while `func` is empty.
    void execute() const;

    std::function<void()> func;
};

}  // namespace fern
