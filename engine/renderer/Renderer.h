#pragma once

namespace fern {

// Draws the frame's queued render commands. The director clears it at the start of every frame and
// has it draw what remains before the buffers are swapped.
class Renderer {
public:
    void clear() {}
    void render() {}
};

}  // namespace fern
