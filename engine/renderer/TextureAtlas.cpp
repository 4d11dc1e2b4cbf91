/*
 * Keeps an array of textured quads in client memory, mirrors it in a GL vertex buffer and draws
 * runs of it as indexed triangles. Changes to the quads touch only the client array and raise
 * _dirty; the next draw uploads the used part and clears the flag. The index list depends on the
 * capacity alone, so it is rebuilt on init and resize, not on edits. Two GL paths exist, chosen by
 * whether vertex array objects are supported, and setup and drawing must take the same one.
 * Because the client copy is complete, the buffers can be recreated when their context is gone.
 */
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fern {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndicesPerQuad = 6;
constexpr size_t kQuadIndexBytes = kIndicesPerQuad * sizeof(GLushort);

// Never zero bytes, so a zero capacity is not taken for a failed allocation.
void* reallocAtLeastOne(void* memory, size_t bytes) {
    return std::realloc(memory, std::max<size_t>(bytes, 1));
}

}  // namespace

TextureAtlas::~TextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    if (_texture) _texture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (capacity < 0) return false;
    _capacity = capacity;
    _totalQuads = 0;
    assignRetained(_texture, texture);

    const auto count = static_cast<size_t>(capacity);
    _quads = static_cast<V3F_C4B_T2F_Quad*>(reallocAtLeastOne(_quads, count * kQuadBytes));
    _indices = static_cast<GLushort*>(reallocAtLeastOne(_indices, count * kQuadIndexBytes));
    // Both arrays are needed, so the failure of either drops both, along with the texture;
    // capacity 0 then makes updates, inserts and draws refuse every index.
    if (!_quads || !_indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        if (_texture) _texture->release();
        _texture = nullptr;
        return false;
    }
    std::fill_n(_quads, count, V3F_C4B_T2F_Quad{});
    std::memset(_indices, 0, count * kQuadIndexBytes);
    // The indices must be complete before setupBuffers copies them to GL: later draws refresh the
    // vertex buffer only, never the index buffer.
    setupIndices();
    setupBuffers();
    _dirty = true;
    return true;
}

// Each quad owns four consecutive vertices and is drawn as two triangles sharing the edge between
// its second and third. Quad 1 gets 4, 5, 6 and 7, 6, 5. The highest vertex a GLushort can name is
// 65535, the last corner of quad 16383; a larger capacity would wrap round to the first vertices.
void TextureAtlas::setupIndices() {
    for (int64_t i = 0; i < _capacity; ++i) {
        GLushort* six = _indices + i * kIndicesPerQuad;
        const auto first = static_cast<GLushort>(i * 4);
        six[0] = first;
        six[1] = first + 1;
        six[2] = first + 2;
        six[3] = first + 3;
        six[4] = first + 2;
        six[5] = first + 1;
    }
}

// Runs at init and again from a draw that finds the buffers stale. Either branch uploads the whole
// capacity, so later partial uploads have storage to write into.
void TextureAtlas::setupBuffers() {
    _buffersVBO[0].make();
    _buffersVBO[1].make();
    if (Configuration::getInstance()->supportsShareableVAO()) {
        setupVBOandVAO();
    } else {
        mapBuffers();
    }
}

void TextureAtlas::setupVBOandVAO() {
    _VAOname.make();
    _VAOname.bind();
    // The vertex buffer has to be bound before the attributes are pointed at it, since GL records
    // the currently bound array buffer with each attribute pointer.
    _buffersVBO[0].bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    // Recorded in the array object, so switched directly rather than through the cache.
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    Renderer::pointAttributesAtBatchLayout();
    _buffersVBO[1].bind();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);
    // The array object is unbound first because the element buffer binding is part of its state;
    // clearing that binding while it was still bound would leave it without indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapBuffers() {
    // With no array object bound, the element buffer binding below cannot overwrite the one
    // recorded in some other object. This matters when resizeCapacity comes here on a system that
    // uses array objects.
    GL::bindVAO(0);
    _buffersVBO[0].bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads, GL_DYNAMIC_DRAW);
    _buffersVBO[1].bind();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * _capacity), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::setTexture(Texture2D* texture) {
    assignRetained(_texture, texture);
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    // The flag is raised at the time of the call, and the next draw that uploads clears it. A
    // caller that keeps the pointer and writes later must call setDirty, and must fetch the
    // pointer again after a resize, which may move the array.
    _dirty = true;
    return _quads;
}

// Indices outside the allocated quads are refused: writing there would corrupt memory.
void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    if (index < 0 || index >= _capacity) {
        log("TextureAtlas: quad index %lld is outside the capacity of %lld", static_cast<long long>(index),
            static_cast<long long>(_capacity));
        return;
    }
    // Writing past the current total also brings the quads in between into use, with whatever they
    // hold. With a total of 2, updating index 5 makes the total 6 and quads 2 to 4 are drawn too.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    // An index equal to the total appends. A full atlas refuses the quad instead of growing, so
    // callers resize first.
    if (index < 0 || index > _totalQuads || _totalQuads >= _capacity) {
        log("TextureAtlas: no room to insert a quad at %lld of %lld (capacity %lld)",
            static_cast<long long>(index), static_cast<long long>(_totalQuads),
            static_cast<long long>(_capacity));
        return;
    }
    // With 5 quads and index 2, quads 2 to 4 move to 3 to 5. The ranges overlap, hence memmove.
    const int64_t moved = _totalQuads - index;
    ++_totalQuads;
    if (moved > 0) std::memmove(_quads + index + 1, _quads + index, kQuadBytes * static_cast<size_t>(moved));
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(int64_t index) {
    if (index < 0 || index >= _totalQuads) return;
    // The quads after the removed one close the gap, keeping their drawing order. With 5 quads and
    // index 1, three move down; removing the last moves none.
    const int64_t moved = _totalQuads - index - 1;
    if (moved > 0) std::memmove(_quads + index, _quads + index + 1, kQuadBytes * static_cast<size_t>(moved));
    --_totalQuads;
    _dirty = true;
}

bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
    if (newCapacity == _capacity) return true;
    if (newCapacity < 0) return false;
    const auto oldCapacity = static_cast<size_t>(_capacity);
    const auto capacity = static_cast<size_t>(newCapacity);
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(reallocAtLeastOne(_quads, capacity * kQuadBytes));
    // A failed realloc leaves the old block allocated, so each member is replaced only on success.
    // The failure branch can then free whatever block each member still holds.
    if (quads) _quads = quads;
    auto* indices = static_cast<GLushort*>(reallocAtLeastOne(_indices, capacity * kQuadIndexBytes));
    if (indices) _indices = indices;
    if (!quads || !indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    // Only the added tail is cleared; realloc has kept the rest. Growing from 4 to 6 clears quads
    // 4 and 5.
    if (capacity > oldCapacity) {
        std::fill_n(_quads + oldCapacity, capacity - oldCapacity, V3F_C4B_T2F_Quad{});
        std::memset(_indices + oldCapacity * kIndicesPerQuad, 0, (capacity - oldCapacity) * kQuadIndexBytes);
    }
    setupIndices();
    // Stale buffers are made anew, with everything in them, at the next draw.
    if (_buffersVBO[0].isCurrent()) mapBuffers();
    // Even quads that did not change may have moved to new storage, so the next draw uploads them
    // again.
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(int64_t numberOfQuads, int64_t start) {
    // Indices past the buffers would have GL read outside them.
    if (start < 0 || start >= _capacity) return;
    // The run is cut at the end of the capacity: asking for 5 quads from 8 in an atlas of 10 draws
    // 2. A zero or negative count draws nothing.
    numberOfQuads = std::min(numberOfQuads, _capacity - start);
    if (numberOfQuads <= 0) return;

    // Buffers made in a context that is no longer current are made anew in this one.
    if (_buffersVBO[0].isStale()) setupBuffers();
    GL::bindTexture2D(_texture ? _texture->getName() : 0);
    // The upload starts at quad 0 and covers all quads in use, whatever run is drawn, because
    // clearing _dirty vouches for the whole array. The min is needed since increaseTotalQuadsWith
    // does not check the capacity.
    const auto uploadBytes = static_cast<GLsizeiptr>(kQuadBytes * std::min(_totalQuads, _capacity));
    // GL takes a byte offset into the index buffer here, not a quad number: start 2 gives 2 x 6 x
    // 2 = 24 bytes.
    const auto firstIndex = static_cast<intptr_t>(kQuadIndexBytes * start);
    const auto indexCount = static_cast<GLsizei>(kIndicesPerQuad * numberOfQuads);

    BufferDraw draw;
    bool drawn = false;
    if (Configuration::getInstance()->supportsShareableVAO()) {
        if (_dirty && _buffersVBO[0].bind()) {
            // Orphan the old storage, then write the new through a mapping.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), nullptr,
                         GL_DYNAMIC_DRAW);
            const GLExtensionFunctions& ext = GL::extensions();
            if (ext.hasMapBuffer()) {
                if (void* mapped = ext.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES))
                    std::memcpy(mapped, _quads, uploadBytes);
                ext.unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, uploadBytes, _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        // The array object brings the attribute layout and both buffers with it, so nothing else
        // has to be set up.
        draw.bind(_VAOname);
        drawn = draw.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GL::bindVAO(0);
    } else {
        // The bind comes first in the condition because it is needed even for unchanged quads: the
        // attribute pointers set below refer to the bound vertex buffer.
        if (draw.bind(_buffersVBO[0]) && _dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, uploadBytes, _quads);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        Renderer::pointAttributesAtBatchLayout();
        draw.bind(_buffersVBO[1]);
        drawn = draw.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Draws that were not issued stay out of the renderer's statistics.
    if (!drawn) return;

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // Counts indices, not distinct corners: 10 quads add 60.
    renderer->addDrawnVertices(indexCount);
}

std::string TextureAtlas::getDescription() const {
    return stringFormat("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

}  // namespace fern
