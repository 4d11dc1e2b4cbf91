#include "renderer/MeshCommand.h"

#include <xxhash.h>

#include <cstdint>

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"

namespace fern {

namespace {

template <size_t N>
uint32_t hashWords(const uint32_t (&words)[N]) {
    return XXH32(words, sizeof(words), 0);
}

}  // namespace

void MeshCommand::init(float globalZOrder, Material* material, const GLName& vertexBuffer,
                       const GLName& indexBuffer, GLenum primitive, GLenum indexFormat, int64_t indexCount,
                       const Mat4& mv, uint32_t flags) {
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    _material = material;
    // One material over one pair of buffers.
    const auto address = reinterpret_cast<uintptr_t>(material);
    _materialID =
        hashWords<4>({static_cast<uint32_t>(address), static_cast<uint32_t>(uint64_t(address) >> 32),
                      vertexBuffer.get(), indexBuffer.get()});
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, const GLName& vertexBuffer,
                       const GLName& indexBuffer, GLenum primitive, GLenum indexFormat, int64_t indexCount,
                       const Mat4& mv, uint32_t flags) {
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    _material = nullptr;
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    _materialID =
        hashWords<6>({glProgramState->getGLProgram()->getProgram(), textureID, stateBlock->getBlendSrc(),
                      stateBlock->getBlendDst(), vertexBuffer.get(), indexBuffer.get()});
}

void MeshCommand::initGeometry(float globalZOrder, const GLName& vertexBuffer, const GLName& indexBuffer,
                               GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv,
                               uint32_t flags) {
    RenderCommand::init(globalZOrder, mv, flags);
    _vertexBuffer = &vertexBuffer;
    _indexBuffer = &indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

BufferDraw MeshCommand::boundBuffers() const {
    BufferDraw buffers;
    buffers.reuse(*_vertexBuffer);
    buffers.reuse(*_indexBuffer);
    return buffers;
}

void MeshCommand::drawElements(const BufferDraw& buffers) {
    if (!buffers.drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, 0)) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_indexCount);
}

void MeshCommand::execute() {
    BufferDraw buffers;
    buffers.bind(*_vertexBuffer);
    buffers.bind(*_indexBuffer);
    if (_material) {
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            BufferDraw passBuffers = pass->bind(_mv, true);
            passBuffers.add(buffers);
            drawElements(passBuffers);
            pass->unbind();
        }
    } else {
        _glProgramState->apply(_mv);
        GL::bindTexture2D(_textureID);
        _stateBlock->bind();
        drawElements(buffers);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::preBatchDraw() {
    if (_material) return;
    if (Configuration::getInstance()->supportsShareableVAO() && !_vao.isCurrent()) buildVAO();
    if (!_vao.bind()) {
        _vertexBuffer->bind();
        _glProgramState->applyAttributes(true);
        _indexBuffer->bind();
    }
}

void MeshCommand::batchDraw() {
    if (_material) {
        // Each pass binds the buffers it draws from.
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            drawElements(pass->bind(_mv));
            pass->unbind();
        }
    } else {
        _glProgramState->applyGLProgram(_mv);
        GL::bindTexture2D(_textureID);
        _stateBlock->bind();
        drawElements(boundBuffers());
    }
}

void MeshCommand::postBatchDraw() {
    if (_material) return;
    if (_vao.isCurrent()) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    RenderState::StateBlock::restore(0);
}

void MeshCommand::buildVAO() {
    releaseVAO();
    // Over a vertex buffer of another context the attributes would be recorded as client memory.
    if (!_vertexBuffer->isCurrent() || !_vao.make()) return;
    _vao.bind();
    _vertexBuffer->bind();
    // Switched directly: the cache's attribute switch would unbind the array object being recorded.
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    for (int i = 0; i < 32; ++i) {
        if (flags & (1u << i)) glEnableVertexAttribArray(i);
    }
    _glProgramState->applyAttributes(false);
    _indexBuffer->bind();
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    const bool existed = _vao.isCurrent();
    _vao.reset();
    if (existed) GL::bindVAO(0);
}

}  // namespace fern
