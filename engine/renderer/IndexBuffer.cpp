/*
 * Allocates GL index storage of a fixed size, then copies ranges of indices into it; both steps
 * leave no element array buffer bound when they succeed.
 */
#include "renderer/IndexBuffer.h"

#include <new>

namespace fern {

IndexBuffer* IndexBuffer::create(IndexType type, int number, GLenum usage) {
    if (number <= 0) return nullptr;
    return createWith(new (std::nothrow) IndexBuffer(), [&](IndexBuffer* buffer) {
        buffer->_type = type;
        buffer->_indexNumber = number;
        if (!buffer->_vbo.make()) return false;
        buffer->_vbo.bind();
        // Null data only reserves the storage; its contents are undefined until updateIndices
        // fills them.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer->getIndexSize()) * number,
                     nullptr, usage);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return true;
    });
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    // Subtracting avoids overflow in begin + count: of 6 indices, 4 fit from 2 but not from 3.
    if (count <= 0 || !indices || begin < 0 || begin > _indexNumber - count) return false;
    if (!_vbo.bind()) return false;
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(begin) * getIndexSize(),
                    static_cast<GLsizeiptr>(count) * getIndexSize(), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

}  // namespace fern
