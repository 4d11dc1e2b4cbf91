#pragma once

#include <GLES2/gl2.h>

#include "host/views/Geometry.h"

namespace host {
class GLContext;
class GLLayer;
}  // namespace host

// What the GL surface view asks of the object that owns its context and buffers.
class FernESRenderer {
public:
    virtual ~FernESRenderer() = default;

    // False when the context cannot be made.
    virtual bool initWithDepthFormat(unsigned int depthFormat, unsigned int pixelFormat, bool multiSampling,
                                     unsigned int requestedSamples) = 0;
    // Gives the colour buffer the layer's storage; false when the frame buffer is then incomplete.
    virtual bool resizeFromLayer(const host::GLLayer& layer) = 0;
    virtual host::GLContext* context() const = 0;
    virtual host::Size backingSize() const = 0;
    virtual GLuint colorRenderBuffer() const = 0;
    virtual GLuint defaultFrameBuffer() const = 0;
};
