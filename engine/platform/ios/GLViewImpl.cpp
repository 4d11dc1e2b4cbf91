/*
 * Ties the engine's GL view to a platform surface view, which is either handed in by the caller or
 * made here at full screen. Drawing, keyboard and scale calls then go to that surface through one
 * raw pointer, whichever way it came. The colour and depth formats are static, so they are shared
 * by every view; a surface made here takes them at creation, after they are refreshed from the
 * context attributes.
 */
#include "platform/ios/GLViewImpl.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

#include "base/ResetRegistry.h"
#include "host/gl/GLLayer.h"
#include "host/views/Screen.h"
#include "platform/ios/FernDirectorCaller.h"
#include "platform/ios/FernEAGLView.h"

namespace fern {

std::string GLViewImpl::_pixelFormat = host::GLLayer::kColorFormatRGB565;
unsigned int GLViewImpl::_depthFormat = 0;

namespace {
// The surface format of a new process, before the application asks for its view.
const LaunchStepRegistration s_launchStep(LaunchStep::GL_VIEW_IMPL, [] {
    GLViewImpl::_pixelFormat = host::GLLayer::kColorFormatRGB565;
    GLViewImpl::_depthFormat = 0;
});
}  // namespace

GLViewImpl::GLViewImpl() = default;

GLViewImpl::~GLViewImpl() = default;

GLViewImpl* GLViewImpl::createWithEAGLView(FernEAGLView* eaglview) {
    return createWith(new (std::nothrow) GLViewImpl(), [&](GLViewImpl* view) {
        // The owning pointer stays empty on this path, so destroying this view does not delete the
        // caller's surface, which has to outlive it.
        view->_eaglview = eaglview;
        view->setFrameSize(static_cast<float>(eaglview->getWidth()),
                           static_cast<float>(eaglview->getHeight()));
        return true;
    });
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return createWith(new (std::nothrow) GLViewImpl(), [](GLViewImpl* view) {
        view->initWithFullScreen();
        return true;
    });
}

// Only exact matches change a format; anything else keeps the value already set. Colour bits 8, 8,
// 8, 0 match neither case, so the pixel format stays as it was, and depth 16 with stencil 0
// likewise leaves the depth format alone.
void GLViewImpl::convertAttrs() {
    const GLContextAttrs& attrs = _glContextAttrs;
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        _pixelFormat = host::GLLayer::kColorFormatRGBA8;
    } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0) {
        _pixelFormat = host::GLLayer::kColorFormatRGB565;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        _depthFormat = GL_DEPTH24_STENCIL8_OES;
    } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
        _depthFormat = 0;
    }
}

bool GLViewImpl::initWithFullScreen() {
    const host::Rect bounds = host::Screen::main().bounds();
    return initWithRect(Rect(static_cast<float>(bounds.origin.x), static_cast<float>(bounds.origin.y),
                             static_cast<float>(bounds.size.width), static_cast<float>(bounds.size.height)));
}

bool GLViewImpl::initWithRect(const Rect& rect) {
    // Must run before the surface is made, since both formats are passed to it below.
    convertAttrs();
    _ownedEAGLView =
        FernEAGLView::viewWithFrame({{rect.origin.x, rect.origin.y}, {rect.size.width, rect.size.height}},
                                    _pixelFormat, _depthFormat, false, false, 0);
    _ownedEAGLView->setMultipleTouchEnabled(true);
    // The frame size is read back from the surface, not taken from the rectangle asked for.
    setFrameSize(static_cast<float>(_ownedEAGLView->getWidth()),
                 static_cast<float>(_ownedEAGLView->getHeight()));
    _eaglview = _ownedEAGLView.get();
    return true;
}

void GLViewImpl::end() {
    FernDirectorCaller::destroy();
    _eaglview->removeFromSuperview();
    // Comes last: it can destroy this object, and an owned surface with it, so no member may be
    // touched afterwards.
    release();
}

void GLViewImpl::swapBuffers() {
    _eaglview->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (open) {
        _eaglview->becomeFirstResponder();
    } else {
        _eaglview->resignFirstResponder();
    }
}

// Sets the view's own scale on both axes and asks the surface for a new layout. The getter reads
// the surface's factor, not the value stored here.
bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
    _scaleX = _scaleY = contentScaleFactor;
    _eaglview->setNeedsLayout();
    return true;
}

float GLViewImpl::getContentScaleFactor() const {
    return static_cast<float>(_eaglview->contentScaleFactor());
}

}  // namespace fern
