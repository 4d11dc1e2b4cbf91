/*
 * Sets up and tears down an OpenGL ES 2 context with one frame buffer object. initWithDepthFormat
 * has to succeed first: it creates the context, makes it current and attaches a colour render
 * buffer that has no storage yet. resizeFromLayer then takes the storage from the layer, reads
 * back the pixel size and sizes the depth buffer to match; it can run again for each new layer
 * size. It works on the current context and on the frame buffer binding left by the init, so both
 * must still be in place.
 */
#include "platform/ios/FernES2Renderer.h"

#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/app/Log.h"
#include "host/gl/GLContext.h"
#include "host/gl/GLLayer.h"
#include "platform/ios/CurrentGLContext.h"

namespace {

// glGetError hands back a recorded error and clears it, so a later check does not report the same
// one again. `position` tells apart several checks inside one method.
void printPendingGLError(const char* method, int position) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", error, method, position);
}

// The platform's failed assertion: the process ends.
void require(bool condition, const char* message) {
    if (condition) return;
    host::log("%s", message);
    std::abort();
}

}  // namespace

FernES2Renderer::FernES2Renderer() = default;

FernES2Renderer::~FernES2Renderer() {
    // A failed init drops the context before any name is generated, so there is nothing to delete.
    if (!context_) return;
    // The names belong to this context; it is made current for the deletion when it is not.
    host::GLContext* previous = host::GLContext::currentContext();
    if (previous != context_.get()) fern::makeGLContextCurrent(context_.get());
    if (defaultFramebuffer_) glDeleteFramebuffers(1, &defaultFramebuffer_);
    defaultFramebuffer_ = 0;
    if (colorRenderbuffer_) glDeleteRenderbuffers(1, &colorRenderbuffer_);
    colorRenderbuffer_ = 0;
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    depthBuffer_ = 0;
    // context_ is destroyed right after this body, so it must not stay current: either the
    // caller's context comes back or none is current.
    fern::makeGLContextCurrent(previous == context_.get() ? nullptr : previous);
}

bool FernES2Renderer::initWithDepthFormat(unsigned int depthFormat, unsigned int pixelFormat,
                                          bool multiSampling, unsigned int requestedSamples) {
    context_ = host::GLContext::create();
    if (!context_ || !fern::makeGLContextCurrent(context_.get())) {
        // With the context dropped, context() gives null and the destructor skips its GL calls.
        context_.reset();
        return false;
    }
    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    if (multiSampling)
        host::log("multisampling (%u samples) is not available; drawing single-sampled", requestedSamples);

    glGenFramebuffers(1, &defaultFramebuffer_);
    require(defaultFramebuffer_ != 0, "Can't create default frame buffer");
    glGenRenderbuffers(1, &colorRenderbuffer_);
    require(colorRenderbuffer_ != 0, "Can't create default render buffer");
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    // The attachment is by name, so it holds when resizeFromLayer later gives the same buffer new
    // storage.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);

    printPendingGLError(
        "-[FernES2Renderer "
        "initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]",
        0);
    return true;
}

bool FernES2Renderer::resizeFromLayer(const host::GLLayer& layer) {
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    context_->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
    // The layer decides the size, so it is read back here; the depth buffer below must have the
    // same dimensions for the frame buffer to be complete.
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);

    printPendingGLError("-[FernES2Renderer resizeFromLayer:]", 0);

    if (depthFormat_) {
        // The name is generated on the first resize only; later ones just reallocate its storage.
        if (!depthBuffer_) {
            glGenRenderbuffers(1, &depthBuffer_);
            require(depthBuffer_ != 0, "Can't create depth buffer");
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        // The packed format holds both parts in one buffer, which therefore serves both
        // attachments. Any other depth format gets no stencil.
        if (depthFormat_ == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        }
        // The depth step moved the binding; callers find the colour buffer bound whether or not
        // there is a depth buffer.
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    }

    printPendingGLError("-[FernES2Renderer resizeFromLayer:]", 1);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::string FernES2Renderer::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "<%s = %08X | size = %ix%i>", "FernES2Renderer",
                  static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)), backingWidth_,
                  backingHeight_);
    return text;
}
