/*
 * Keeps one attribute stream per semantic, each holding a reference to its buffer, and turns them
 * into GL attribute state in use. The semantic serves as both map key and attribute location.
 */
#include "renderer/VertexData.h"

#include <cstdint>
#include <new>

#include "renderer/GLStateCache.h"
#include "renderer/VertexBuffer.h"

namespace fern {

VertexData* VertexData::create() {
    return createWith(new (std::nothrow) VertexData());
}

VertexData::~VertexData() {
    for (auto& entry : _streams) entry.second._buffer->release();
}

bool VertexData::setStream(VertexBuffer* buffer, const VertexStreamAttribute& stream) {
    if (!buffer) return false;
    // Retained before the old stream is removed: if both use the same buffer, releasing first
    // could destroy it.
    buffer->retain();
    removeStream(stream._semantic);
    _streams[stream._semantic] = {buffer, stream};
    return true;
}

void VertexData::removeStream(int semantic) {
    auto found = _streams.find(semantic);
    if (found == _streams.end()) return;
    found->second._buffer->release();
    _streams.erase(found);
}

BufferDraw VertexData::use() {
    uint32_t flags = 0;
    // Semantics 0 and 2 give the mask 5.
    for (const auto& entry : _streams) flags |= 1u << entry.first;
    GL::enableVertexAttribs(flags);

    BufferDraw draw;
    const VertexBuffer* lastBuffer = nullptr;
    for (const auto& entry : _streams) {
        const VertexBuffer* buffer = entry.second._buffer;
        const VertexStreamAttribute& stream = entry.second._stream;
        // Streams come in semantic order, so neighbours sharing a buffer bind it once; buffers A,
        // A, B take two binds.
        if (buffer != lastBuffer) {
            lastBuffer = buffer;
            draw.bind(buffer->getGLName());
        }
        glVertexAttribPointer(stream._semantic, stream._size, stream._type, stream._normalize,
                              buffer->getVertexSize(),
                              reinterpret_cast<const void*>(static_cast<intptr_t>(stream._offset)));
    }
    return draw;
}

}  // namespace fern
