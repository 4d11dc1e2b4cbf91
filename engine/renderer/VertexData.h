#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <map>

#include "base/Ref.h"
#include "renderer/BufferDraw.h"

namespace fern {

class VertexBuffer;

// Where one attribute lies within a vertex of a buffer.
struct VertexStreamAttribute {
    bool _normalize = false;
    // Bytes from the start of a vertex.
    int _offset = 0;
    // The attribute's location.
    int _semantic = 0;
    GLenum _type = GL_FLOAT;
    // Components per vertex.
    int _size = 0;
};

// The attribute streams a primitive feeds to a program, by semantic.
class VertexData : public Ref {
public:
    // Autoreleased; null when allocation fails.
    static VertexData* create();

    ~VertexData() override;

    // Feeds the attribute from `buffer` (retained), replacing a stream of the same semantic. False
    // without a buffer.
    bool setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream);
    void removeStream(int semantic);
    size_t getVertexStreamCount() const { return _streams.size(); }

    // Enables exactly the streams' attribute arrays and points each at its buffer; the draw of them is made
    // through what it returns.
    BufferDraw use();

private:
    VertexData() = default;

    struct BufferAttribute {
        VertexBuffer* _buffer = nullptr;  // retained
        VertexStreamAttribute _stream;
    };
    std::map<int, BufferAttribute> _streams;
};

}  // namespace fern
