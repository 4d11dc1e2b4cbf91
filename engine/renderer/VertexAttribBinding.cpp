/*
 * Ties a mesh's buffers to the attributes of a program state and shares the result between
 * callers. create searches s_liveBindings before it builds anything; init then gathers an enable
 * mask and one pointer set-up per attribute, and records both in a vertex array object where that
 * is possible. bind uses the recorded object or, failing that, replays the same mask and pointers,
 * so the two paths must set up the same state. unbind picks its path by the same handle.
 */
#include "renderer/VertexAttribBinding.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "base/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexBuffer.h"

namespace fern {

// Plain pointers that are not retained, so the list keeps no binding alive. The destructor has to
// take its entry out, or create would read a destroyed object.
std::vector<VertexAttribBinding*> VertexAttribBinding::s_liveBindings;

const char* const VertexAttribBinding::ATTRIBUTE_NAMES[9] = {
    GLProgram::ShaderName::ATTRIBUTE_POSITION,    GLProgram::ShaderName::ATTRIBUTE_COLOR,
    GLProgram::ShaderName::ATTRIBUTE_TEX_COORD,   GLProgram::ShaderName::ATTRIBUTE_TEX_COORD1,
    GLProgram::ShaderName::ATTRIBUTE_TEX_COORD2,  GLProgram::ShaderName::ATTRIBUTE_TEX_COORD3,
    GLProgram::ShaderName::ATTRIBUTE_NORMAL,      GLProgram::ShaderName::ATTRIBUTE_BLEND_WEIGHT,
    GLProgram::ShaderName::ATTRIBUTE_BLEND_INDEX,
};

VertexAttribBinding* VertexAttribBinding::create(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                                                 const std::vector<VertexStreamAttribute>& streams,
                                                 GLProgramState* state) {
    if (!vertexBuffer || !indexBuffer || !state) return nullptr;
    for (VertexAttribBinding* binding : s_liveBindings) {
        if (binding->_vertexBuffer == vertexBuffer && binding->_indexBuffer == indexBuffer &&
            binding->_glProgramState == state) {
            return binding;
        }
    }
    return createWith(new (std::nothrow) VertexAttribBinding(), [&](VertexAttribBinding* binding) {
        binding->init(vertexBuffer, indexBuffer, streams, state);
        return true;
    });
}

bool VertexAttribBinding::init(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer,
                               const std::vector<VertexStreamAttribute>& streams, GLProgramState* state) {
    vertexBuffer->retain();
    _vertexBuffer = vertexBuffer;
    indexBuffer->retain();
    _indexBuffer = indexBuffer;
    state->retain();
    _glProgramState = state;
    s_liveBindings.push_back(this);

    GLProgram* program = state->getGLProgram();
    for (const VertexStreamAttribute& stream : streams) {
        // Keeps the index inside ATTRIBUTE_NAMES, whose entries run from 0 to 8.
        if (stream._semantic < 0 || stream._semantic >= 9) continue;
        const char* name = ATTRIBUTE_NAMES[stream._semantic];
        VertexAttribInfo* attribute = program->findVertexAttrib(name);
        // A stream the program has no attribute for is left out of both the map and the mask.
        if (!attribute) continue;
        VertexAttribValue& value = _attributes.try_emplace(name, attribute).first->second;
        value.setPointer(stream._size, stream._type, stream._normalize, vertexBuffer->getVertexSize(),
                         reinterpret_cast<const void*>(static_cast<intptr_t>(stream._offset)));
        // The bit is the location in this program, not the semantic: an attribute at index 3 adds
        // 0x8.
        _vertexAttribsFlags |= 1u << attribute->index;
    }

    // Over a vertex buffer of another context the attributes would be recorded as client memory.
    if (Configuration::getInstance()->supportsShareableVAO() && vertexBuffer->getGLName().isCurrent() &&
        _handle.make()) {
        _handle.bind();
        // Must be bound before the attributes are applied, because GL ties an attribute pointer to
        // the array buffer bound at that moment.
        _vertexBuffer->getGLName().bind();
        // Switched directly: the cache's attribute switch would unbind the array object being recorded.
        for (int i = 0; i < 32; ++i) {
            if (_vertexAttribsFlags & (1u << i)) glEnableVertexAttribArray(i);
        }
        for (auto& entry : _attributes) entry.second.apply();
        _indexBuffer->getGLName().bind();
        // The array object is left before the element buffer is unbound. That binding belongs to
        // the array object, so the other order would wipe the index buffer just recorded.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

VertexAttribBinding::~VertexAttribBinding() {
    s_liveBindings.erase(std::remove(s_liveBindings.begin(), s_liveBindings.end(), this),
                         s_liveBindings.end());
    if (_vertexBuffer) _vertexBuffer->release();
    if (_indexBuffer) _indexBuffer->release();
    if (_glProgramState) _glProgramState->release();
}

BufferDraw VertexAttribBinding::bind() {
    BufferDraw buffers;
    if (buffers.bindVertexArrayIfCurrent(_handle)) {
        // Recorded in it when it was made.
        buffers.reuse(_vertexBuffer->getGLName());
        buffers.reuse(_indexBuffer->getGLName());
        return buffers;
    }
    GL::enableVertexAttribs(_vertexAttribsFlags);
    buffers.bind(_vertexBuffer->getGLName());
    buffers.bind(_indexBuffer->getGLName());
    for (auto& entry : _attributes) entry.second.apply();
    return buffers;
}

void VertexAttribBinding::unbind() {
    if (_handle.isCurrent()) {
        GL::bindVAO(0);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace fern
