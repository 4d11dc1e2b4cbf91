/*
 * Opens a real GL surface for a test, draws on it and reads pixels back. SetUp opens the
 * OffscreenGLView, and TearDown purges the director before the fixture's members are destroyed, so
 * the director lets go while the GL context still exists. NextGLView gets the same order from its
 * destructor, whose body runs before its view is destroyed.
 */
#include "GLTestFixture.h"

#include <ostream>

#include "base/Director.h"
#include "support/DirectorFixtures.h"
#include "host/gl/GLContext.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"

// Without the casts each channel would print as a character, not a number.
std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
               << ")";
}

OffscreenGLView::OffscreenGLView(host::Size points, double scale) : _points(points), _scale(scale) {}

OffscreenGLView::~OffscreenGLView() {
    if (_glView) _glView->release();
    _glView = nullptr;
    _eaglView.reset();
}

bool OffscreenGLView::open() {
    // Both calls come before the view is made, because it takes its formats from GLViewImpl's
    // static fields.
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    fern::GLViewImpl::convertAttrs();
    _eaglView = FernEAGLView::viewWithFrame({{0, 0}, _points}, fern::GLViewImpl::_pixelFormat,
                                            fern::GLViewImpl::_depthFormat, false, false, 0);
    if (!_eaglView) {
        ADD_FAILURE() << "no offscreen surface view";
        return false;
    }
    _eaglView->setContentScaleFactor(_scale);
    _eaglView->setMultipleTouchEnabled(true);

    _glView = fern::GLViewImpl::createWithEAGLView(_eaglView.get());
    if (!_glView) {
        ADD_FAILURE() << "no GL view over the surface";
        return false;
    }
    // The destructor gives this reference back.
    _glView->retain();
    fern::Director::getInstance()->setOpenGLView(_glView);
    _eaglView->layoutIfNeeded();
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ADD_FAILURE() << "the surface's frame buffer is not complete: " << status;
        return false;
    }
    return true;
}

NextGLView::~NextGLView() {
    fern_test::purgeDirector();
}

GLTestFixture::GLTestFixture(host::Size points, double scale) : _surface(points, scale) {}

GLTestFixture::~GLTestFixture() = default;

void GLTestFixture::SetUp() {
    ASSERT_TRUE(_surface.open());
}

void GLTestFixture::TearDown() {
    fern_test::purgeDirector();
}

void GLTestFixture::drawFrame(const std::function<void()>& draw) {
    draw();
    glView().swapBuffers();
}

// Counts in frame buffer pixels from the lower left, not in points: 320 points at scale 2 are 640
// pixels across.
Pixel GLTestFixture::readPixel(int x, int y) const {
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}
