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

GLTestFixture::GLTestFixture(host::Size points, double scale) : points_(points), scale_(scale) {}

GLTestFixture::~GLTestFixture() = default;

void GLTestFixture::SetUp() {
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    fern::GLViewImpl::convertAttrs();
    eaglView_ = FernEAGLView::viewWithFrame({{0, 0}, points_}, fern::GLViewImpl::_pixelFormat,
                                            fern::GLViewImpl::_depthFormat, false, false, 0);
    ASSERT_NE(eaglView_, nullptr);
    eaglView_->setContentScaleFactor(scale_);
    eaglView_->setMultipleTouchEnabled(true);

    glView_ = fern::GLViewImpl::createWithEAGLView(eaglView_.get());
    ASSERT_NE(glView_, nullptr);
    glView_->retain();
    fern::Director::getInstance()->setOpenGLView(glView_);
    eaglView_->layoutIfNeeded();
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

void GLTestFixture::TearDown() {
    fern::Director::getInstance()->setOpenGLView(nullptr);
    if (glView_) glView_->release();
    glView_ = nullptr;
    eaglView_.reset();
}

void GLTestFixture::drawFrame(const std::function<void()>& draw) {
    draw();
    glView_->swapBuffers();
}

Pixel GLTestFixture::readPixel(int x, int y) const {
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}
