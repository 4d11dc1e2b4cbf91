#pragma once

#include <GLES2/gl2.h>

#include "base/Ref.h"

namespace fern {

class IndexBuffer;
class VertexData;

// Vertex streams, optional indices and the range of them to draw as one GL primitive type.
class Primitive : public Ref {
public:
    // Autoreleased; retains both. Null without vertex data.
    static Primitive* create(VertexData* vertexData, IndexBuffer* indices, GLenum type);

    ~Primitive() override;

    // The first vertex, or the first index when there are indices.
    void setStart(int start) { _start = start; }
    void setCount(int count) { _count = count; }
    int getStart() const { return _start; }
    int getCount() const { return _count; }
    GLenum getType() const { return _type; }

    // False, drawing nothing, when a buffer of it is not of the current context.
    bool draw();

private:
    Primitive() = default;

    VertexData* _vertices = nullptr;
    IndexBuffer* _indices = nullptr;
    GLenum _type = GL_POINTS;
    int _start = 0;
    int _count = 0;
};

}  // namespace fern
