/*
 * Makes, switches and destroys GL contexts on the screen's one window and shows the frames drawn
 * in them. A file-wide record mirrors the context setCurrentContext last bound, so code that binds
 * another for a moment can put the caller's back. A frame's path starts in
 * renderbufferStorageFromDrawable, which sizes the bound render buffer and remembers its layer;
 * presentRenderbuffer then draws the layer's views over the frame, blits the buffer to framebuffer
 * 0 and swaps. Nothing locks the shared state, so calls belong on one thread.
 */
#include "host/gl/GLContext.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/gl/GLLayer.h"
#include "host/app/Log.h"
#include "host/views/Screen.h"
#include "host/views/ViewCompositor.h"

namespace host {

namespace {

// Framebuffer targets of ES 3 and the blit extensions.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

// Borrowed, like the pointers in the list below: the caller of create owns the context, and the
// destructor takes it out of both.
GLContext* current = nullptr;
std::vector<GLContext*> contexts;
unsigned long long lastSerial = 0;

// Null unbinds whatever is bound. This leaves `current` alone, which lets create and the
// destructor switch briefly and then restore from it.
bool makeCurrent(void* sdlContext) {
    return SDL_GL_MakeCurrent(Screen::main().sdlWindow(), static_cast<SDL_GLContext>(sdlContext)) == 0;
}

void* lookup(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// GL leaves the value untouched when it rejects a name, so a failed query reads as 0.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint renderbufferParameter(GLenum name) {
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::create() {
    if (!Screen::main().startVideo()) return nullptr;
    // Creating a context makes it current; the caller's current context is put back afterwards.
    SDL_GLContext sdlContext = SDL_GL_CreateContext(Screen::main().sdlWindow());
    if (!sdlContext) {
        log("host: cannot create an OpenGL ES 2.0 context: %s", SDL_GetError());
        makeCurrent(current ? current->_sdlContext : nullptr);
        return nullptr;
    }
    std::unique_ptr<GLContext> context(new GLContext(sdlContext));
    // The strings and entry points are those of the context just made, so they must be read before
    // the caller's is bound again.
    context->_extensions = GLExtensions::load(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                              reinterpret_cast<const char*>(glGetString(GL_VERSION)), lookup);
    makeCurrent(current ? current->_sdlContext : nullptr);
    contexts.push_back(context.get());
    return context;
}

GLContext::GLContext(void* sdlContext) : _sdlContext(sdlContext), _serial(++lastSerial) {}

GLContext::~GLContext() {
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
    // GL names mean something only in their own context. If it cannot be bound, the deletes are
    // skipped rather than run on another context's objects.
    if ((_presentFramebuffer || _compositor) && makeCurrent(_sdlContext)) {
        if (_presentFramebuffer) glDeleteFramebuffers(1, &_presentFramebuffer);
        if (_compositor) _compositor->releaseGL();
    }
    _compositor.reset();
    // Cleared before the rebind, so destroying the current context leaves none bound when SDL
    // deletes it.
    if (current == this) current = nullptr;
    makeCurrent(current ? current->_sdlContext : nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_sdlContext));
}

bool GLContext::setCurrentContext(GLContext* context) {
    if (!Screen::main().sdlWindow()) {
        if (!context) return true;
        log("host: no window to make a GL context current on");
        return false;
    }
    if (!makeCurrent(context ? context->_sdlContext : nullptr)) {
        log("host: cannot make the GL context current: %s", SDL_GetError());
        return false;
    }
    // Set only once SDL has switched, so after a failure the record still names the earlier
    // context.
    current = context;
    return true;
}

GLContext* GLContext::currentContext() {
    return current;
}

bool GLContext::renderbufferStorageFromDrawable(GLenum target, const GLLayer& layer) {
    if (target != GL_RENDERBUFFER || current != this) {
        log("host: render buffer storage needs GL_RENDERBUFFER and this context current");
        return false;
    }
    if (integer(GL_RENDERBUFFER_BINDING) == 0) {
        log("host: no render buffer bound for the layer's storage");
        return false;
    }
    const GLsizei width = layer.drawableWidth();
    const GLsizei height = layer.drawableHeight();
    const GLint limit = integer(GL_MAX_RENDERBUFFER_SIZE);
    if (width > limit || height > limit) {
        log("host: layer drawable %dx%d exceeds the GPU's %d", width, height, limit);
        return false;
    }
    const GLenum format =
        layer.drawableProperties().colorFormat == GLLayer::kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // Checked by reading the storage back, so a caller's pending GL error stays for the caller to see.
    if (renderbufferParameter(GL_RENDERBUFFER_WIDTH) != width ||
        renderbufferParameter(GL_RENDERBUFFER_HEIGHT) != height ||
        renderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT) != static_cast<GLint>(format)) {
        log("host: GL refused %dx%d storage for the layer", width, height);
        return false;
    }
    // Reached only with confirmed storage: a failed call keeps the previous layer and size. The
    // size is stored because the layer's drawable may change while the buffer keeps its own.
    _layer = &layer;
    _layerWidth = width;
    _layerHeight = height;
    return true;
}

// Several contexts may hold storage from one layer, so the whole list is searched. Their later
// frames are presented without views.
void GLContext::forgetLayer(const GLLayer& layer) {
    for (GLContext* context : contexts) {
        if (context->_layer == &layer) context->_layer = nullptr;
    }
}

bool GLContext::presentRenderbuffer(GLenum target) {
    if (target != GL_RENDERBUFFER || current != this) {
        log("host: presenting needs GL_RENDERBUFFER and this context current");
        return false;
    }
    // Must come before the framebuffer binds below, as the views go into the framebuffer the
    // caller has bound.
    if (_layer) {
        if (!_compositor) _compositor = std::make_unique<ViewCompositor>(_extensions);
        _compositor->drawOver(_layer->view(), _layerWidth, _layerHeight);
    }
    if (!Screen::main().hasDisplay()) {
        // No swap ends the frame here, so presenting hands the frame to the driver as a swap does: held
        // back, frames made faster than the driver rasterises them pile up in its memory; handed on, the
        // driver keeps only a few in flight and makes the next one wait. Waiting for the frame itself
        // would only add its drawing to the main thread's time.
        glFlush();
        return true;
    }
    const GLint renderbuffer = integer(GL_RENDERBUFFER_BINDING);
    if (renderbuffer == 0) return false;
    if (!_extensions.blitFramebuffer) {
        if (!_reportedMissingBlit) log("host: this GPU cannot blit framebuffers; frames are not shown");
        _reportedMissingBlit = true;
        return false;
    }

    // Asked of the bound buffer, not taken from the layer's size, since the caller may present a
    // buffer that got its storage elsewhere.
    const GLint width = renderbufferParameter(GL_RENDERBUFFER_WIDTH);
    const GLint height = renderbufferParameter(GL_RENDERBUFFER_HEIGHT);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(Screen::main().sdlWindow(), &windowWidth, &windowHeight);

    const GLint framebuffer = integer(GL_FRAMEBUFFER_BINDING);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (!_presentFramebuffer) glGenFramebuffers(1, &_presentFramebuffer);
    glBindFramebuffer(kReadFramebuffer, _presentFramebuffer);
    // Attached anew each time, because the caller may present a different render buffer from one
    // frame to the next.
    glFramebufferRenderbuffer(kReadFramebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(kDrawFramebuffer, 0);
    // A blit obeys the scissor box, so one left on by the caller would cut the shown frame.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    _extensions.blitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                                GL_LINEAR);
    SDL_GL_SwapWindow(Screen::main().sdlWindow());
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Binding GL_FRAMEBUFFER sets the read and draw targets together, replacing both binds made
    // above.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

}  // namespace host
