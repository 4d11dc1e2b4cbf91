#include "renderer/FrameBuffer.h"

#include <new>
#include <unordered_set>

namespace fern {
namespace experimental {

namespace {

FrameBuffer* s_defaultFBO = nullptr;

// Every frame buffer alive.
std::unordered_set<FrameBuffer*>& frameBuffers() {
    static auto* all = new std::unordered_set<FrameBuffer*>();
    return *all;
}

}  // namespace

RenderTargetBase* RenderTargetBase::create(Type type, GLuint name) {
    return createWith(new (std::nothrow) RenderTargetBase(), [&](RenderTargetBase* target) {
        target->_type = type;
        target->_name = name;
        return true;
    });
}

FrameBuffer::FrameBuffer() {
    frameBuffers().insert(this);
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (s_defaultFBO || !view) return s_defaultFBO;
    s_defaultFBO = createWith(new (std::nothrow) FrameBuffer(), [](FrameBuffer* fbo) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        fbo->_fbo = static_cast<GLuint>(bound);
        fbo->_isDefault = true;
        return true;
    });
    return s_defaultFBO;
}

FrameBuffer* FrameBuffer::create(uint8_t fid, unsigned int width, unsigned int height) {
    return createWith(new (std::nothrow) FrameBuffer(), [&](FrameBuffer* fbo) {
        fbo->_fid = fid;
        fbo->_width = width;
        fbo->_height = height;
        glGenFramebuffers(1, &fbo->_fbo);
        fbo->_fboStamp.stamp();
        return true;
    });
}

FrameBuffer::~FrameBuffer() {
    // The default buffer's GL object belongs to the view. Either way the buffer leaves the set, and a
    // destroyed default is never handed out again.
    if (!_isDefault) {
        if (_rt) _rt->release();
        if (_rtDepthStencil) _rtDepthStencil->release();
        // A frame buffer of a context that has ended went with it; the same name now belongs to the next one.
        if (_fboStamp.isCurrent()) glDeleteFramebuffers(1, &_fbo);
        _fbo = 0;
    }
    frameBuffers().erase(this);
    if (s_defaultFBO == this) s_defaultFBO = nullptr;
}

void FrameBuffer::applyDefaultFBO() {
    if (s_defaultFBO) s_defaultFBO->applyFBO();
}

void FrameBuffer::clearAllFBOs() {
    for (FrameBuffer* fbo : frameBuffers()) fbo->clearFBO();
}

void FrameBuffer::applyFBO() {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    if (_fboBindingDirty && !_isDefault) {
        if (_rt && _rt->getType() == RenderTargetBase::Type::Texture2D) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _rt->getName(), 0);
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      _rt ? _rt->getName() : 0);
        }
        const GLuint depthStencil = _rtDepthStencil ? _rtDepthStencil->getName() : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
        _fboBindingDirty = false;
    }
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::clearFBO() {
    applyFBO();
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applyDefaultFBO();
}

void FrameBuffer::attachRenderTarget(RenderTargetBase* renderTarget) {
    assignRetained(_rt, renderTarget);
    _fboBindingDirty = true;
}

void FrameBuffer::attachDepthStencilTarget(RenderTargetBase* renderTarget) {
    assignRetained(_rtDepthStencil, renderTarget);
    _fboBindingDirty = true;
}

}  // namespace experimental
}  // namespace fern
