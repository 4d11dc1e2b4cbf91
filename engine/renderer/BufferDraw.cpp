/*
 * Gathers, as bits, which sources a draw has been given, and makes the GL call only if they
 * suffice. Binding and reusing both report through one method, and the draw methods test the
 * result.
 */
#include "renderer/BufferDraw.h"

#include "renderer/GLName.h"

namespace fern {

void BufferDraw::note(const GLName& buffer, bool current) {
    if (!current) {
        // Nothing clears this bit, so one stale buffer refuses the draw whatever is bound later.
        // Vertices plus a stale buffer make 5, which fails the test for 1.
        _state |= NOT_CURRENT;
        return;
    }
    switch (buffer.getKind()) {
        case GLName::Kind::ARRAY_BUFFER:
            _state |= VERTICES;
            break;
        case GLName::Kind::ELEMENT_ARRAY_BUFFER:
            _state |= INDICES;
            break;
        case GLName::Kind::VERTEX_ARRAY:
            _state |= VERTICES | INDICES;
            break;
        default:
            // Not a source of vertices or indices.
            break;
    }
}

bool BufferDraw::bind(const GLName& buffer) {
    const bool bound = buffer.bind();
    note(buffer, bound);
    return bound;
}

bool BufferDraw::bindVertexArrayIfCurrent(const GLName& vertexArray) {
    if (!vertexArray.bind()) return false;
    note(vertexArray, true);
    return true;
}

void BufferDraw::reuse(const GLName& buffer) {
    note(buffer, buffer.isCurrent());
}

bool BufferDraw::drawArrays(GLenum mode, GLint first, GLsizei count) const {
    if (!has(VERTICES)) return false;
    glDrawArrays(mode, first, count);
    return true;
}

bool BufferDraw::drawElements(GLenum mode, GLsizei count, GLenum type, std::intptr_t offset) const {
    // Vertices alone are 1, not the 3 needed here.
    if (!has(VERTICES | INDICES)) return false;
    glDrawElements(mode, count, type, reinterpret_cast<const void*>(offset));
    return true;
}

}  // namespace fern
