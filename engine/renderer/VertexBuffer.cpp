/*
 * Creates a fixed-size GL array buffer and writes ranges of whole vertices into it, leaving
 * GL_ARRAY_BUFFER unbound after each successful upload.
 */
#include "renderer/VertexBuffer.h"

#include <new>

namespace fern {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (sizePerVertex <= 0 || vertexNumber <= 0) return nullptr;
    return createWith(new (std::nothrow) VertexBuffer(), [&](VertexBuffer* buffer) {
        buffer->_sizePerVertex = sizePerVertex;
        buffer->_vertexNumber = vertexNumber;
        if (!buffer->_vbo.make()) return false;
        buffer->_vbo.bind();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, nullptr, usage);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    });
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin) {
    // Subtracting avoids overflow in begin + count. With 10 vertices and a count of 4, begin may
    // be 0 to 6; a count of 12 gives -2, which refuses every begin.
    if (count <= 0 || !vertices || begin < 0 || begin > _vertexNumber - count) return false;
    if (!_vbo.bind()) return false;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                    static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

}  // namespace fern
