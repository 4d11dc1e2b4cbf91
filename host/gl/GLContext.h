#pragma once

#include <memory>

#include "host/gl/GLExtensions.h"

namespace host {

class GLLayer;

// An OpenGL ES 2.0 context (SDL over EGL, Mesa here) on the screen's window. Frames are drawn into render
// buffers whose storage comes from a GL layer; presenting copies the bound colour render buffer to the
// window and shows it, and does nothing when there is no display.
class GLContext {
public:
    // A new context; the current context stays as it was. Null (logged) when no ES 2 context can be made.
    static std::unique_ptr<GLContext> create();
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes `context` current (main thread only); null makes none current. False (logged) on failure.
    static bool setCurrentContext(GLContext* context);
    static GLContext* currentContext();

    // Gives the render buffer bound to `target` (GL_RENDERBUFFER) colour storage of `layer`'s drawable size
    // and colour format (RGB565 for "EAGLColorFormat565", otherwise RGBA8). This context must be current.
    // False (logged) when nothing is bound, the size is beyond the GPU's limit or GL refuses the storage.
    bool renderbufferStorageFromDrawable(GLenum target, const GLLayer& layer);
    // Shows the render buffer bound to `target` in the screen's window, scaled to it. GL bindings are left
    // as they were. Offscreen it does nothing and answers true.
    bool presentRenderbuffer(GLenum target);

    const GLExtensions& extensions() const { return _extensions; }

private:
    explicit GLContext(void* sdlContext) : _sdlContext(sdlContext) {}

    void* _sdlContext;
    GLExtensions _extensions;
    GLuint _presentFramebuffer = 0;
    bool _reportedMissingBlit = false;
};

}  // namespace host
