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
    _materialID =
        hashWords<6>({static_cast<uint32_t>(address), static_cast<uint32_t>(uint64_t(address) >> 32),
                      _buffers.vertices, _buffers.indices, static_cast<uint32_t>(_buffers.verticesGeneration),
                      static_cast<uint32_t>(_buffers.indicesGeneration)});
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
    _materialID = hashWords<8>({glProgramState->getGLProgram()->getProgram(), textureID,
                                stateBlock->getBlendSrc(), stateBlock->getBlendDst(), _buffers.vertices,
                                _buffers.indices, static_cast<uint32_t>(_buffers.verticesGeneration),
                                static_cast<uint32_t>(_buffers.indicesGeneration)});
}

void MeshCommand::initGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                               GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags) {
    RenderCommand::init(globalZOrder, mv, flags);
    // Made during the frame, so the names are of the context current now. A run of one material id draws
    // from the buffers its first command set up: the generations in the id keep a buffer made again under
    // the same name between two commands' inits out of the other's run.
    // A command is mostly given the buffers it holds, frame after frame; while no buffer is let go of, their
    // generations hold as well, and nothing is looked up.
    const uint64_t deletions = GLName::bufferDeletions();
    if (deletions != _bufferDeletions || _vertexBuffer.get() != vertexBuffer ||
        _indexBuffer.get() != indexBuffer) {
        _vertexBuffer.borrow(vertexBuffer);
        _indexBuffer.borrow(indexBuffer);
        _buffers = {vertexBuffer, indexBuffer, GLName::bufferGeneration(vertexBuffer),
                    GLName::bufferGeneration(indexBuffer)};
        _bufferDeletions = deletions;
    }
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
}

void MeshCommand::forgetDeletedBuffers() {
    const uint64_t deletions = GLName::bufferDeletions();
    if (deletions == _bufferDeletions) return;
    // Checked as of now: the next check in the frame looks nothing up unless more buffers go.
    _bufferDeletions = deletions;
    if (GLName::bufferGeneration(_buffers.vertices) == _buffers.verticesGeneration &&
        GLName::bufferGeneration(_buffers.indices) == _buffers.indicesGeneration) {
        return;
    }
    _vertexBuffer.forget();
    _indexBuffer.forget();
    _buffers = Buffers();
}

BufferDraw MeshCommand::boundBuffers() const {
    BufferDraw buffers;
    buffers.reuse(_vertexBuffer);
    buffers.reuse(_indexBuffer);
    return buffers;
}

void MeshCommand::drawElements(const BufferDraw& buffers) {
    if (!buffers.drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, 0)) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(_indexCount);
}

void MeshCommand::execute() {
    forgetDeletedBuffers();
    BufferDraw buffers;
    buffers.bind(_vertexBuffer);
    buffers.bind(_indexBuffer);
    if (_material) {
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            BufferDraw passBuffers = pass->bind(_mv, true);
            // A pass with an attribute binding draws from the buffers the binding holds, bound over the
            // command's; one without draws from the command's.
            if (!pass->getVertexAttribBinding()) passBuffers.add(buffers);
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
    forgetDeletedBuffers();
    if (Configuration::getInstance()->supportsShareableVAO() && !vaoRecordsBuffers()) buildVAO();
    if (_vao.bind()) return;
    // Attributes pointed with no buffer bound would point into client memory; nothing is drawn then.
    if (!_vertexBuffer.bind()) return;
    _glProgramState->applyAttributes(true);
    _indexBuffer.bind();
}

void MeshCommand::batchDraw() {
    if (_material) {
        // Each pass draws from the buffers its attribute binding holds; the command's own are only part of
        // its material id here.
        for (Pass* pass : _material->getTechnique()->getPasses()) {
            drawElements(pass->bind(_mv));
            pass->unbind();
        }
    } else {
        forgetDeletedBuffers();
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
    if (!_vertexBuffer.isCurrent() || !_vao.make()) return;
    _vaoBuffers = _buffers;
    _vao.bind();
    _vertexBuffer.bind();
    // Switched directly: the cache's attribute switch would unbind the array object being recorded.
    const uint32_t flags = _glProgramState->getVertexAttribsFlags();
    for (int i = 0; i < 32; ++i) {
        if (flags & (1u << i)) glEnableVertexAttribArray(i);
    }
    _glProgramState->applyAttributes(false);
    _indexBuffer.bind();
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
