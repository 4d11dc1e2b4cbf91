/*
 * Checks the view's default frame buffer and off-screen ones by looking at bindings, pixels and
 * recorded GL calls. Created buffers sit in the fixture's autorelease pool, so a test that needs
 * one beyond a clear of the pool or the end of the director retains it and releases it itself.
 * clearAllFBOs() works on the buffers still alive in the current context, and the default is bound
 * again afterwards.
 */
#include <gtest/gtest.h>

#include "support/RenderTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/FrameBuffer.h"
#include "support/DirectorFixtures.h"

using fern::experimental::FrameBuffer;
using fern::experimental::RenderTargetBase;
using fern_test::GLRecorder;

namespace {

class FrameBufferTest : public fern_test::RenderTest {
protected:
    void TearDown() override {
        // The pool is emptied before the base class tears down, so buffers left by the test go
        // first.
        pool.clear();
        RenderTest::TearDown();
    }
    GLint boundFramebuffer() const {
        // -1 is no frame buffer name, so a query that writes nothing cannot look like a real
        // binding.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }
    fern::AutoreleasePool pool{"frame buffer test"};
};

TEST_F(FrameBufferTest, TheDefaultBufferWrapsTheViewsFrameBufferAndIsMadeOnce) {
    FrameBuffer* fbo = fern::Director::getInstance()->getDefaultFBO();
    ASSERT_NE(fbo, nullptr);
    EXPECT_TRUE(fbo->isDefault());
    EXPECT_EQ(static_cast<GLint>(fbo->getFBO()), boundFramebuffer());
    GLRecorder gl;
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(&glView()), fbo);
    // The second request answers from the buffer already made, without asking GL for the binding
    // again.
    EXPECT_EQ(gl.count("glGetIntegerv", {GL_FRAMEBUFFER_BINDING}), 0);
    // Once the default exists, the view is not needed and may be null.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), fbo);
}

TEST_F(FrameBufferTest, ClearingEveryBufferLeavesOpaqueBlackAndTheDefaultBound) {
    const GLint viewBuffer = boundFramebuffer();
    // The surface is filled with magenta first, so the black read later must come from the clear.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLRecorder gl;
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(readPixel(10, 10), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(boundFramebuffer(), viewBuffer);
    // One glClear covers colour, depth and stencil together, and it happens once because the
    // default is the only buffer.
    EXPECT_EQ(gl.count("glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}), 1);
    EXPECT_EQ(gl.count("glClearDepthf", {1}), 1);
    EXPECT_EQ(gl.count("glClearStencil", {0}), 1);
}

TEST_F(FrameBufferTest, OffscreenBuffersAttachTheirTargetsOnceAndClearWithTheirOwnValues) {
    // 4 by 4 texels of four bytes each, all zero, so the green read later can come only from the
    // buffer's clear colour.
    GLuint texture = fern_test::makeTexture(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0));
    FrameBuffer* fbo = FrameBuffer::create(3, 4, 4);
    ASSERT_NE(fbo, nullptr);
    fbo->attachRenderTarget(RenderTargetBase::create(RenderTargetBase::Type::Texture2D, texture));
    fbo->setClearColor(fern::Color4F(0, 1, 0, 1));
    // The completeness check looks at the bound frame buffer, so the buffer is applied first.
    fbo->applyFBO();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Going back to the default means clearAllFBOs() has to bind the off-screen buffer itself to
    // clear it.
    fern::Director::getInstance()->getDefaultFBO()->applyFBO();

    FrameBuffer::clearAllFBOs();
    fbo->applyFBO();
    EXPECT_EQ(readPixel(1, 1), (Pixel{0, 255, 0, 255}));
    FrameBuffer::applyDefaultFBO();
    EXPECT_EQ(readPixel(1, 1), (Pixel{0, 0, 0, 255}));
}

TEST_F(FrameBufferTest, ADefaultBufferDestroyedWithItsDirectorIsNeitherClearedNorHandedOutAgain) {
    fern::Director* director = fern::Director::getInstance();
    FrameBuffer* made = FrameBuffer::create(1, 2, 2);
    // This reference outlives the pool's, so the buffer is destroyed by the release below, after
    // the director has gone.
    made->retain();
    // end() is followed by a turn of the main loop because the purge happens there.
    director->end();
    director->mainLoop();  // the purge destroys the director and its default buffer
    pool.clear();
    made->release();  // a non-default buffer leaves the set when destroyed

    FrameBuffer::clearAllFBOs();  // reaches neither destroyed buffer
    FrameBuffer::applyDefaultFBO();
    FrameBuffer* fresh = FrameBuffer::getOrCreateDefaultFBO(&glView());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isDefault());
    EXPECT_EQ(fresh->getReferenceCount(), 1u) << "a new buffer, pending in the pool";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Frame buffers kept past their view: under the next view's context their names are other objects', or
// none. Neither is bound or cleared there (the clear of one the next context does not know fails the frame
// with GL_INVALID_FRAMEBUFFER_OPERATION), and the kept default is not the next view's default.
TEST_F(FrameBufferTest, BuffersKeptPastTheirViewAreNeitherBoundNorClearedUnderTheNext) {
    FrameBuffer* keptDefault = fern::Director::getInstance()->getDefaultFBO();
    FrameBuffer* kept = FrameBuffer::create(7, 4, 4);
    kept->attachRenderTarget(RenderTargetBase::create(RenderTargetBase::Type::Texture2D,
                                                      fern_test::makeSolidTexture(0, 0, 0, 255)));
    kept->setClearColor(fern::Color4F(1, 0, 1, 1));
    for (FrameBuffer* buffer : {keptDefault, kept}) buffer->retain();
    // Clears once under the first view, so the kept buffers have been in real use before their
    // context goes away.
    FrameBuffer::clearAllFBOs();
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    FrameBuffer* nextDefault = fern::Director::getInstance()->getDefaultFBO();
    ASSERT_NE(nextDefault, nullptr);
    EXPECT_NE(nextDefault, keptDefault);
    EXPECT_EQ(static_cast<GLint>(nextDefault->getFBO()), boundFramebuffer());
    // A kept buffer answers 0 for its name once its own context is no longer the current one.
    EXPECT_EQ(kept->getFBO(), 0u);
    EXPECT_EQ(keptDefault->getFBO(), 0u);

    GLRecorder gl;
    FrameBuffer::clearAllFBOs();
    // Applying a kept buffer must leave the binding alone, which the comparison with the next
    // default's name confirms below.
    kept->applyFBO();
    keptDefault->applyFBO();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(gl.count("glClear"), 1) << "the next view's own default alone";
    EXPECT_EQ(readPixel(1, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(nextDefault->getFBO()));
    // Balances the retains made before the purge; until here the kept buffers had to stay alive
    // for the comparisons.
    for (FrameBuffer* buffer : {keptDefault, kept}) buffer->release();
}

}  // namespace
