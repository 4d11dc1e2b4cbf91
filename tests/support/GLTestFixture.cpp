#include "GLTestFixture.h"

#include <ostream>

#include "base/Director.h"
#include "host/gl/GLContext.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"

std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
               << ")";
}

GLTestFixture::GLTestFixture(host::Size points, double scale) : _points(points), _scale(scale) {}

GLTestFixture::~GLTestFixture() = default;

void GLTestFixture::SetUp() {
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    fern::GLViewImpl::convertAttrs();
    _eaglView = FernEAGLView::viewWithFrame({{0, 0}, _points}, fern::GLViewImpl::_pixelFormat,
                                            fern::GLViewImpl::_depthFormat, false, false, 0);
    ASSERT_NE(_eaglView, nullptr);
    _eaglView->setContentScaleFactor(_scale);
    _eaglView->setMultipleTouchEnabled(true);

    _glView = fern::GLViewImpl::createWithEAGLView(_eaglView.get());
    ASSERT_NE(_glView, nullptr);
    _glView->retain();
    fern::Director::getInstance()->setOpenGLView(_glView);
    _eaglView->layoutIfNeeded();
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

void GLTestFixture::TearDown() {
    fern::Director::getInstance()->setOpenGLView(nullptr);
    if (_glView) _glView->release();
    _glView = nullptr;
    _eaglView.reset();
}

void GLTestFixture::drawFrame(const std::function<void()>& draw) {
    draw();
    _glView->swapBuffers();
}

Pixel GLTestFixture::readPixel(int x, int y) const {
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}
