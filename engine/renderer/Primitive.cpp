/*
 * Draws a range of vertex data, indexed or not, through the BufferDraw that the vertex data hands
 * out. A primitive holds one reference to each of its parts from create until its destruction.
 */
#include "renderer/Primitive.h"

#include <cstdint>
#include <new>

#include "renderer/IndexBuffer.h"
#include "renderer/VertexData.h"

namespace fern {

Primitive* Primitive::create(VertexData* vertexData, IndexBuffer* indices, GLenum type) {
    if (!vertexData) return nullptr;
    return createWith(new (std::nothrow) Primitive(), [&](Primitive* primitive) {
        vertexData->retain();
        primitive->_vertices = vertexData;
        if (indices) indices->retain();
        primitive->_indices = indices;
        primitive->_type = type;
        return true;
    });
}

Primitive::~Primitive() {
    if (_vertices) _vertices->release();
    if (_indices) _indices->release();
}

bool Primitive::draw() {
    if (!_vertices) return false;
    BufferDraw draw = _vertices->use();
    bool drawn = false;
    if (_indices) {
        const bool wide = _indices->getIndexType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
        draw.bind(_indices->getGLName());
        // GL wants a byte offset into the index buffer, whereas the start counts indices: start 6
        // with 2-byte indices is offset 12.
        drawn = draw.drawElements(_type, _count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                  static_cast<intptr_t>(_start) * _indices->getIndexSize());
    } else {
        drawn = draw.drawArrays(_type, _start, _count);
    }
    // Both bindings are cleared even after a failed draw; with a buffer left bound, GL would read
    // later client-memory pointers as offsets into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return drawn;
}

}  // namespace fern
