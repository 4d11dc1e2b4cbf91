#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"
#include "renderer/GLName.h"

namespace fern {

// A GL array buffer of vertices of one size.
class VertexBuffer : public Ref {
public:
    // Autoreleased, with storage for `vertexNumber` vertices; null when GL makes no buffer.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber, GLenum usage = GL_STATIC_DRAW);

    // Copies `count` vertices to the buffer from vertex `begin` on; false when they do not fit, or the
    // buffer was made in a context that is not current.
    bool updateVertices(const void* vertices, int count, int begin);

    // The GL buffer name; 0 under another context than the one it was made in.
    GLuint getBufferName() const { return _vbo.get(); }
    // The name as the engine holds it, to bind and draw the vertices through (BufferDraw).
    const GLName& getGLName() const { return _vbo; }
    int getVertexSize() const { return _sizePerVertex; }
    int getVertexNumber() const { return _vertexNumber; }

private:
    VertexBuffer() = default;

    GLName _vbo{GLName::Kind::ARRAY_BUFFER};
    int _sizePerVertex = 0;
    int _vertexNumber = 0;
};

}  // namespace fern
