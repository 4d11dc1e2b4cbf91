#include "renderer/VertexBuffer.h"

#include <new>

namespace fern {

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber, GLenum usage) {
    if (sizePerVertex <= 0 || vertexNumber <= 0) return nullptr;
    return createWith(new (std::nothrow) VertexBuffer(), [&](VertexBuffer* buffer) {
        buffer->_sizePerVertex = sizePerVertex;
        buffer->_vertexNumber = vertexNumber;
        glGenBuffers(1, &buffer->_vbo);
        buffer->_vboStamp.stamp();
        if (!buffer->_vbo) return false;
        glBindBuffer(GL_ARRAY_BUFFER, buffer->_vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizePerVertex) * vertexNumber, nullptr, usage);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    });
}

VertexBuffer::~VertexBuffer() {
    // A buffer of a context that has ended went with it; the same name now belongs to the next one.
    if (_vbo && _vboStamp.isCurrent()) glDeleteBuffers(1, &_vbo);
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin) {
    if (count <= 0 || !vertices || begin < 0 || begin > _vertexNumber - count) return false;
    if (!_vboStamp.isCurrent()) return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(begin) * _sizePerVertex,
                    static_cast<GLsizeiptr>(count) * _sizePerVertex, vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

}  // namespace fern
