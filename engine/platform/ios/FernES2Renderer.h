#pragma once

#include <memory>
#include <string>

#include "platform/ios/FernESRenderer.h"

// The OpenGL ES 2 context and the frame buffer behind the GL surface view: a colour render buffer whose
// storage is the view's layer and, when asked, a packed depth-stencil render buffer. The GPUs here offer
// no multisampled storage, so a request for it is logged and drawing stays single-sampled.
class FernES2Renderer : public FernESRenderer {
public:
    FernES2Renderer();
    ~FernES2Renderer() override;
    FernES2Renderer(const FernES2Renderer&) = delete;
    FernES2Renderer& operator=(const FernES2Renderer&) = delete;

    bool initWithDepthFormat(unsigned int depthFormat, unsigned int pixelFormat, bool multiSampling,
                             unsigned int requestedSamples) override;
    bool resizeFromLayer(const host::GLLayer& layer) override;
    host::GLContext* context() const override { return context_.get(); }
    host::Size backingSize() const override { return {double(backingWidth_), double(backingHeight_)}; }
    GLuint colorRenderBuffer() const override { return colorRenderbuffer_; }
    GLuint defaultFrameBuffer() const override { return defaultFramebuffer_; }

    std::string description() const;

private:
    GLint backingWidth_ = 0;
    GLint backingHeight_ = 0;
    unsigned int depthFormat_ = 0;
    unsigned int pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    std::unique_ptr<host::GLContext> context_;
};
