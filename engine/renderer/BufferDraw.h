#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace fern {

class GLName;

// One draw from GL buffers: the buffers it reads are given to it, bound through it, and the draw is made
// through it. A name of another context than the current one binds nothing, and GL would then take the
// draw's attribute and index offsets for addresses in client memory; so the draw is made only when every
// buffer given is of the current context and its vertices, and for elements its indices, come from buffers
// given. Every draw from GL buffers goes through one, as every bind goes through a GLName:
// scripts/check-draws fails the build on a GL draw call elsewhere that scripts/draws.txt does not list (the
// draws from client memory). A holder that can make its stale buffers anew does so before. The check compares
// context serials; it asks GL nothing.
class BufferDraw {
public:
    // Binds an array buffer (the vertices), an element array buffer (the indices) or a vertex array object
    // (both, as recorded in it); false, binding nothing and refusing the draw, when it is not of the current
    // context.
    bool bind(const GLName& buffer);
    // Binds a vertex array object of the current context, as `bind`; false, binding nothing and leaving the
    // draw to bind its buffers, otherwise (there is none, or it is stale and they will be too).
    bool bindVertexArrayIfCurrent(const GLName& vertexArray);
    // A buffer bound already, recorded in the vertex array object bound or bound by the draw this one
    // follows in a run: refuses the draw when it is not of the current context.
    void reuse(const GLName& buffer);
    // What another set-up bound for this draw.
    void add(const BufferDraw& other) { _state |= other._state; }

    // Each false, drawing nothing, unless every buffer given is of the current context and the vertices are
    // given; elements also need the indices, read from `offset` bytes into their buffer. A draw not made is
    // not counted, so the result is never dropped.
    [[nodiscard]] bool drawArrays(GLenum mode, GLint first, GLsizei count) const;
    [[nodiscard]] bool drawElements(GLenum mode, GLsizei count, GLenum type, std::intptr_t offset) const;

private:
    enum : std::uint8_t { VERTICES = 1, INDICES = 2, NOT_CURRENT = 4 };

    void note(const GLName& buffer, bool current);
    bool has(std::uint8_t sources) const { return (_state & (sources | NOT_CURRENT)) == sources; }

    std::uint8_t _state = 0;
};

}  // namespace fern
