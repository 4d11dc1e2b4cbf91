#pragma once

#include <memory>

#include "host/gl/GLExtensions.h"

namespace host {

class GLLayer;
class ViewCompositor;

// An OpenGL ES 2.0 context (SDL over EGL, Mesa here) on the screen's window. Frames are drawn into render
// buffers whose storage comes from a GL layer; presenting first draws the views in front of the layer's
// view over the frame (see ViewCompositor), then copies the bound colour render buffer to the window and
// shows it (nothing is shown when there is no display; the frame buffer keeps the composited frame).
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
    // Draws the views in front of the view of the layer whose storage this context made last over the
    // bound frame buffer, then shows the render buffer bound to `target` in the screen's window, scaled to
    // it. GL bindings and state are left as they were. Offscreen nothing is shown and it answers true.
    bool presentRenderbuffer(GLenum target);

    // A number of its own among every context the process makes, never used again; never 0.
    unsigned long long serial() const { return _serial; }
    const GLExtensions& extensions() const { return _extensions; }
    // What draws the views over this context's frames; null before the first frame with a layer.
    const ViewCompositor* compositor() const { return _compositor.get(); }

    // A layer is going away: no context draws its views any longer.
    static void forgetLayer(const GLLayer& layer);

private:
    explicit GLContext(void* sdlContext);

    void* _sdlContext;
    unsigned long long _serial;
    GLExtensions _extensions;
    GLuint _presentFramebuffer = 0;
    bool _reportedMissingBlit = false;
    const GLLayer* _layer = nullptr;
    int _layerWidth = 0;
    int _layerHeight = 0;
    std::unique_ptr<ViewCompositor> _compositor;
};

}  // namespace host
