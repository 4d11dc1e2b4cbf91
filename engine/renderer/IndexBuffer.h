#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "renderer/GLName.h"

namespace fern {

// A GL element array buffer of 16-bit or 32-bit indices.
class IndexBuffer : public Ref {
public:
    enum class IndexType {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // Autoreleased, with storage for `number` indices; null when GL makes no buffer.
    static IndexBuffer* create(IndexType type, int number, GLenum usage = GL_STATIC_DRAW);

    // Copies `count` indices to the buffer from index `begin` on; false when they do not fit, or the
    // buffer was made in a context that is not current.
    bool updateIndices(const void* indices, int count, int begin);

    // The GL buffer name; 0 under another context than the one it was made in.
    GLuint getBufferName() const { return _vbo.get(); }
    // The name as the engine holds it, to bind and draw the indices through (BufferDraw).
    const GLName& getGLName() const { return _vbo; }
    IndexType getIndexType() const { return _type; }
    // 2 or 4 bytes.
    int getIndexSize() const { return _type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    int getIndexNumber() const { return _indexNumber; }

private:
    IndexBuffer() = default;

    GLName _vbo{GLName::Kind::ELEMENT_ARRAY_BUFFER};
    IndexType _type = IndexType::INDEX_TYPE_SHORT_16;
    int _indexNumber = 0;
};

}  // namespace fern
