#include "platform/ios/FernEAGLView.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/Director.h"
#include "host/GLContext.h"
#include "host/GLLayer.h"
#include "host/Log.h"
#include "host/Screen.h"
#include "platform/GLView.h"
#include "platform/ios/FernES2Renderer.h"

namespace {

// One platform touch notification hands over at most this many touches.
constexpr int kMaxForwardedTouches = 10;

using TouchHandler = void (fern::GLView::*)(int, const intptr_t[], const float[], const float[]);

void printPendingGLError(const char* method, int position) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::printf("OpenGL error 0x%04X in %s %d\n", error, method, position);
}

void forwardTouches(const host::TouchSet& touches, double scale, TouchHandler handler) {
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    if (!glview) return;
    intptr_t ids[kMaxForwardedTouches] = {};
    float xs[kMaxForwardedTouches] = {};
    float ys[kMaxForwardedTouches] = {};
    int count = 0;
    for (const host::Touch& touch : touches) {
        // The arrays are full: the rest of this notification is dropped.
        if (count == kMaxForwardedTouches) break;
        ids[count] = static_cast<intptr_t>(touch.id);
        xs[count] = static_cast<float>(touch.location.x * scale);
        ys[count] = static_cast<float>(touch.location.y * scale);
        ++count;
    }
    (glview->*handler)(count, ids, xs, ys);
}

}  // namespace

FernEAGLView::FernEAGLView(const host::Rect& frame) : host::View(frame, host::View::Backing::GL) {}

FernEAGLView::~FernEAGLView() = default;

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame) {
    return viewWithFrame(frame, host::GLLayer::kColorFormatRGB565, 0, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame,
                                                          const std::string& format) {
    return viewWithFrame(frame, format, 0, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                          unsigned int depth) {
    return viewWithFrame(frame, format, depth, false, false, 0);
}

std::unique_ptr<FernEAGLView> FernEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                          unsigned int depth, bool retained,
                                                          bool multisampling, unsigned int samples) {
    std::unique_ptr<FernEAGLView> view(new (std::nothrow) FernEAGLView(frame));
    if (!view || !view->initWithFrame(format, depth, retained, multisampling, samples)) return nullptr;
    return view;
}

bool FernEAGLView::initWithFrame(const std::string& format, unsigned int depth, bool retained,
                                 bool multisampling, unsigned int samples) {
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    if (!setupSurface()) return false;
    originalRect_ = frame();
    setContentScaleFactor(host::Screen::main().scale());
    return true;
}

bool FernEAGLView::setupSurface() {
    host::GLLayer& layer = *glLayer();
    layer.setOpaque(true);
    layer.setDrawableProperties({preserveBackbuffer_, pixelformat_});

    auto renderer = std::make_unique<FernES2Renderer>();
    if (!renderer->initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), multiSampling_,
                                       requestedSamples_)) {
        host::log("OpenGL ES 2.O is required.");
        std::abort();
    }
    renderer_ = std::move(renderer);
    context_ = renderer_->context();
    // Discarding is an extension: without it the frame is simply presented.
    discardFramebufferSupported_ = context_->extensions().hasDiscardFramebuffer();
    printPendingGLError("-[FernEAGLView setupSurfaceWithSharegroup:]", 0);
    return true;
}

unsigned int FernEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == host::GLLayer::kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

void FernEAGLView::layoutSubviews() {
    const bool complete = renderer_->resizeFromLayer(*glLayer());
    size_ = renderer_->backingSize();
    if (!complete) {
        host::log("FernEAGLView: the frame buffer of %dx%d pixels is incomplete; nothing is drawn",
                  static_cast<int>(size_.width), static_cast<int>(size_.height));
        return;
    }
    fern::Director::getInstance()->drawScene();
}

void FernEAGLView::swapBuffers() {
    if (discardFramebufferSupported_ && depthFormat_) {
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        context_->extensions().discardFramebufferEXT(GL_FRAMEBUFFER, 1, attachments);
    }
    // A failed present leaves the frame undisplayed; the next one tries again.
    context_->presentRenderbuffer(GL_RENDERBUFFER);
}

int FernEAGLView::getWidth() const {
    return static_cast<int>(static_cast<int>(bounds().size.width) * contentScaleFactor());
}

int FernEAGLView::getHeight() const {
    return static_cast<int>(static_cast<int>(bounds().size.height) * contentScaleFactor());
}

host::Point FernEAGLView::convertPointFromViewToSurface(host::Point point) const {
    const host::Rect bounds = this->bounds();
    return {(point.x - bounds.origin.x) / bounds.size.width * size_.width,
            (point.y - bounds.origin.y) / bounds.size.height * size_.height};
}

host::Rect FernEAGLView::convertRectFromViewToSurface(host::Rect rect) const {
    const host::Rect bounds = this->bounds();
    return {convertPointFromViewToSurface(rect.origin),
            {rect.size.width * size_.width / bounds.size.width,
             rect.size.height * size_.height / bounds.size.height}};
}

bool FernEAGLView::becomeFirstResponder() {
    firstResponder_ = true;
    return true;
}

bool FernEAGLView::resignFirstResponder() {
    firstResponder_ = false;
    return true;
}

void FernEAGLView::touchesBegan(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesBegin);
}

void FernEAGLView::touchesMoved(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesMove);
}

void FernEAGLView::touchesEnded(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesEnd);
}

void FernEAGLView::touchesCancelled(const host::TouchSet& touches) {
    forwardTouches(touches, contentScaleFactor(), &fern::GLView::handleTouchesCancel);
}
