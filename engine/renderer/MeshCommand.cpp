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

void MeshCommand::init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv,
                       uint32_t flags) {
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    _material = material;
    // One material over one pair of buffers.
    const auto address = reinterpret_cast<uintptr_t>(material);
    _materialID = hashWords<4>({static_cast<uint32_t>(address),
                                static_cast<uint32_t>(uint64_t(address) >> 32), vertexBuffer, indexBuffer});
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
                       RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer,
                       GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv,
                       uint32_t flags) {
    initGeometry(globalZOrder, vertexBuffer, indexBuffer, primitive, indexFormat, indexCount, mv, flags);
    _material = nullptr;
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateBlock = stateBlock;
    _materialID =
        hashWords<6>({glProgramState->getGLProgram()->getProgram(), textureID, stateBlock->getBlendSrc(),
                      stateBlock->getBlendDst(), vertexBuffer, indexBuffer});
}

void MeshCommand::initGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                               GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalZOrder, mv, flags);
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

void MeshCommand::drawElements() {
    // A mesh's buffers read 0 under another context than their own.
    if (!_indexBuffer) return;
    glDrawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_indexCount);
}

void MeshCommand::execute() {
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_material) {
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            pass->bind(_mv, true);
            drawElements();
            pass->unbind();
        }
    } else {
        _glProgramState->apply(_mv);
        GL::bindTexture2D(_textureID);
        _stateBlock->bind();
        drawElements();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::preBatchDraw() {
    if (_material) return;
    if (Configuration::getInstance()->supportsShareableVAO() && !_vao.isCurrent()) buildVAO();
    if (!_vao.bind()) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        _glProgramState->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::batchDraw() {
    if (_material) {
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            pass->bind(_mv);
            drawElements();
            pass->unbind();
        }
    } else {
        _glProgramState->applyGLProgram(_mv);
        GL::bindTexture2D(_textureID);
        _stateBlock->bind();
        drawElements();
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
    if (!_vao.make()) return;
    _vao.bind();
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Switched directly: the cache's attribute switch would unbind the array object being recorded.
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    for (int i = 0; i < 32; ++i) {
        if (flags & (1u << i)) glEnableVertexAttribArray(i);
    }
    _glProgramState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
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
