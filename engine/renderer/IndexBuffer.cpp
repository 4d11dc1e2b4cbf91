#include "renderer/IndexBuffer.h"

#include <new>

namespace fern {

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    if (number <= 0) return nullptr;
    return createWith(new (std::nothrow) IndexBuffer(), [&](IndexBuffer* buffer) {
        buffer->_type = type;
        buffer->_indexNumber = number;
        glGenBuffers(1, &buffer->_vbo);
        buffer->_vboStamp.stamp();
        if (!buffer->_vbo) return false;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->_vbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer->getIndexSize()) * number,
                     nullptr, usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return true;
    });
}

IndexBuffer::~IndexBuffer() {
    // A buffer of a context that has ended went with it; the same name now belongs to the next one.
    if (_vbo && _vboStamp.isCurrent()) glDeleteBuffers(1, &_vbo);
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    if (count <= 0 || !indices || begin < 0 || begin > _indexNumber - count) return false;
    if (!_vboStamp.isCurrent()) return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getIndexSize(),
                    static_cast<GLsizeiptr>(count) * getIndexSize(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

}  // namespace fern
