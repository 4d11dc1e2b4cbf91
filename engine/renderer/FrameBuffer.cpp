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

RenderTargetBase::RenderTargetBase(Type type, GLuint name)
    : _type(type), _name(type == Type::Texture2D ? GLName::Kind::TEXTURE : GLName::Kind::RENDERBUFFER) {
    _name.borrow(name);
}

RenderTargetBase* RenderTargetBase::create(Type type, GLuint name) {
    return createWith(new (std::nothrow) RenderTargetBase(type, name));
}

FrameBuffer::FrameBuffer() {
    frameBuffers().insert(this);
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    // A default buffer kept past its view's end is that view's: the next view has one of its own. The kept
    // one stays with whoever holds it, neither bound nor cleared.
    if (s_defaultFBO && s_defaultFBO->_fbo.isStale()) s_defaultFBO = nullptr;
    if (s_defaultFBO || !view) return s_defaultFBO;
    s_defaultFBO = createWith(new (std::nothrow) FrameBuffer(), [](FrameBuffer* fbo) {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        fbo->_fbo.borrow(static_cast<GLuint>(bound));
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
        fbo->_fbo.make();
        return true;
    });
}

FrameBuffer::~FrameBuffer() {
    // The default buffer's GL object belongs to the view: its name is only borrowed. Either way the buffer
    // leaves the set, and a destroyed default is never handed out again.
    if (!_isDefault) {
        if (_rt) _rt->release();
        if (_rtDepthStencil) _rtDepthStencil->release();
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
    bindAndAttach();
}

bool FrameBuffer::bindAndAttach() {
    if (!_fbo.bind()) {
        // A view drawing into the window system's frame buffer has 0 for it, which is that buffer in every
        // context.
        if (!_isDefault || _fbo.isStale()) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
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
    return true;
}

void FrameBuffer::clearFBO() {
    // The clear of a buffer that cannot be bound would fall on whatever buffer is bound.
    if (!bindAndAttach()) return;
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
