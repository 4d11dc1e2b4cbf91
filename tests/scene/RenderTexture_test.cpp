// Render textures: drawing into the texture between begin and end, clearing it, showing it through its
// sprite, auto draw, and the sizes it is made at.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <string>
#include <vector>

#include "support/GLRecorder.h"
#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene/Layer.h"
#include "scene/RenderTexture.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

using namespace fern;
using fern_test::GLRecorder;

namespace {

// Drawing into a render texture is queued: begin, the visits and end take effect when
// renderQueued() or a director frame runs the renderer. Contents are checked in two places, by
// texturePixel() in the texture's own frame buffer and by readPixel() on the screen.
class RenderTextureTest : public fern_test::RenderTest {
protected:
    // What the renderer queued so far, drawn now.
    static void renderQueued() { Director::getInstance()->getRenderer()->render(); }

    static GLint boundFramebuffer() {
        GLint binding = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        return binding;
    }

    // A pixel of the render texture's own frame buffer; the binding is put back afterwards.
    static Pixel texturePixel(RenderTexture* texture, int x, int y) {
        // glReadPixels reads from whichever frame buffer is bound, so the texture's is bound for
        // the read. Leaving it bound would send later screen reads and draws to the texture.
        const GLint previous = boundFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, texture->getFBO());
        Pixel pixel{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return pixel;
    }

    // One frame of a scene holding only `node`.
    void show(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        // The new scene holds the node from here on, so a texture shown this way stays alive for
        // later frames without a reference held by the test.
        Director::getInstance()->replaceScene(scene);
        Director::getInstance()->mainLoop();
    }
};

TEST_F(RenderTextureTest, DrawnIntoBetweenBeginAndEndThenClearedAndShownThroughItsSprite) {
    clearSurface();
    const GLint screen = boundFramebuffer();
    RenderTexture* texture = RenderTexture::create(64, 64);
    ASSERT_NE(texture, nullptr);
    // This reference lasts until the release at the end of the test, so the texture's life does
    // not hang on the scene or the pool.
    texture->retain();
    EXPECT_TRUE(texture->getSprite()->isFlippedY());
    EXPECT_EQ(texture->getSprite()->getBlendFunc(), BlendFunc::BLEND_PREMULTIPLIED);

    // The clear colour is state of the whole GL context. It is saved here to show that clearing
    // the texture to green puts the former colour back.
    GLfloat clearBefore[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearBefore);
    texture->beginWithClear(0, 1, 0, 1);
    LayerColor::create(Color4B(255, 0, 0, 255), 32, 32)->visit();
    texture->end();
    renderQueued();

    EXPECT_EQ(boundFramebuffer(), screen) << "the screen's frame buffer is bound again";
    GLfloat clearAfter[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearAfter);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clearAfter[i], clearBefore[i]) << "clear colour component " << i;
    // The red layer covers 32 of the 64 pixels each way from the origin, so 16 and 48 are the
    // middles of the two halves. GL counts rows from the bottom, which makes (16, 16) the lower
    // left quarter.
    EXPECT_EQ(texturePixel(texture, 16, 16), kRed) << "the layer fills the lower left quarter";
    EXPECT_EQ(texturePixel(texture, 48, 16), kGreen);
    EXPECT_EQ(texturePixel(texture, 16, 48), kGreen);
    EXPECT_EQ(texturePixel(texture, 48, 48), kGreen);

    // On screen the picture stands upright: centred at (100, 100), its red quarter lower left.
    texture->setPosition(100, 100);
    show(texture);
    // The 64-point sprite centred at 100 reaches from 68 to 132. Thus 84 is 68 + 16 and 116 is 68
    // + 48, the same spots as read in the texture, and 60 lies outside.
    EXPECT_EQ(readPixel(84, 84), kRed);
    EXPECT_EQ(readPixel(116, 84), kGreen);
    EXPECT_EQ(readPixel(84, 116), kGreen);
    EXPECT_EQ(readPixel(116, 116), kGreen);
    EXPECT_EQ(readPixel(60, 60), kBlack) << "nothing outside the sprite";

    // Cleared to blue with nothing drawn: the red is gone.
    texture->beginWithClear(0, 0, 1, 1);
    texture->end();
    renderQueued();
    // The scene still shows the texture, so another frame is enough to bring the new contents to
    // the screen.
    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(84, 84), kBlue);
    EXPECT_EQ(readPixel(116, 116), kBlue);
    texture->release();
}

TEST_F(RenderTextureTest, AutoDrawDrawsItsChildrenIntoTheTextureEveryFrameWhileVisible) {
    RenderTexture* texture = RenderTexture::create(40, 40);
    ASSERT_NE(texture, nullptr);
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 40, 40);
    // Children draw where they stand in the window; the texture pictures the window from its origin.
    layer->setPosition(-50, -50);
    texture->addChild(layer);
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(Color4F(0, 1, 0, 1));
    texture->setPosition(50, 50);
    show(texture);
    // The sprite spans 30 to 70 around (50, 50), so (40, 40) lies on it. (10, 10) lies off it but
    // inside the layer's area, so it would turn blue if the children were drawn to the screen too.
    EXPECT_EQ(readPixel(40, 40), kBlack)
        << "the sprite shows the texture as it was before this frame drew into it: empty";
    EXPECT_EQ(readPixel(10, 10), kBlack) << "the children are drawn only into the texture";

    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(40, 40), kBlue);

    layer->setColor(Color3B(255, 0, 0));
    Director::getInstance()->mainLoop();
    // The sprite is drawn before the texture is refilled within a frame, so after this frame the
    // texture is already red while the screen still shows the blue of the frame before.
    EXPECT_EQ(texturePixel(texture, 20, 20), kRed) << "drawn again every frame";
    EXPECT_EQ(readPixel(40, 40), kBlue) << "shown one frame later";
    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(40, 40), kRed);

    // Hidden: neither shown nor drawn into.
    texture->setVisible(false);
    // The layer's new colour is a probe: if the hidden texture were still being drawn into, the
    // last check would read green instead of red.
    layer->setColor(Color3B(0, 255, 0));
    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(40, 40), kBlack);
    EXPECT_EQ(texturePixel(texture, 20, 20), kRed);
}

TEST_F(RenderTextureTest, SizesFollowTheContentScaleFactor) {
    struct Case {
        float scale;
        int width, height;
        int pixelsWide, pixelsHigh;
    } cases[] = {
        {1, 64, 32, 64, 32},
        {2, 320, 480, 640, 960},
        {1.5f, 33, 21, 49, 31},
    };
    Director* director = Director::getInstance();
    for (const Case& c : cases) {
        director->setContentScaleFactor(c.scale);
        RenderTexture* texture = RenderTexture::create(c.width, c.height);
        ASSERT_NE(texture, nullptr) << c.scale;
        EXPECT_EQ(texture->getTexture()->getPixelsWide(), c.pixelsWide) << c.scale;
        EXPECT_EQ(texture->getTexture()->getPixelsHigh(), c.pixelsHigh) << c.scale;
        EXPECT_EQ(texture->getFullViewport().size, Size(c.pixelsWide, c.pixelsHigh)) << c.scale;
        EXPECT_EQ(texture->getDepthRenderBuffer(), 0u) << "no depth buffer unless asked for";
    }
    // The director is shared, so the factor is set back to 1 for whatever runs next.
    director->setContentScaleFactor(1);
}

TEST_F(RenderTextureTest, DepthStencilBufferIsAttachedWhenAskedFor) {
    RenderTexture* texture =
        RenderTexture::create(16, 16, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getDepthRenderBuffer(), 0u);
    const GLint previous = boundFramebuffer();
    // The status and attachment queries below answer for the bound frame buffer, so the texture's
    // must be bound while they run.
    glBindFramebuffer(GL_FRAMEBUFFER, texture->getFBO());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint depth = 0, stencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The format packs depth and stencil into one buffer, so both attachment points must name the
    // same render buffer.
    EXPECT_EQ(static_cast<GLuint>(depth), texture->getDepthRenderBuffer());
    EXPECT_EQ(static_cast<GLuint>(stencil), texture->getDepthRenderBuffer());
}

TEST_F(RenderTextureTest, PlainBeginClearsNothingAndClearStencilActsAtOnce) {
    RenderTexture* texture = RenderTexture::create(16, 16);
    ASSERT_NE(texture, nullptr);
    GLRecorder recorder;
    texture->begin();
    texture->end();
    renderQueued();
    EXPECT_EQ(recorder.count("glClear"), 0) << "without the copy workaround begin clears nothing";
    EXPECT_EQ(recorder.count("glBindFramebuffer", {GL_FRAMEBUFFER, static_cast<double>(texture->getFBO())}),
              1);

    recorder.clear();
    texture->beginWithClear(1, 0, 0, 1);
    texture->end();
    renderQueued();
    // 16384 is the value of GL_COLOR_BUFFER_BIT; an added depth or stencil bit would change the
    // number in the trace.
    EXPECT_EQ(recorder.trace({"glClear"}), (std::vector<std::string>{"glClear(16384)"})) << "the colour only";

    recorder.clear();
    texture->clearStencil(7);
    // The renderer is not run between the call and this check, so the clear must have been issued
    // directly and not queued.
    EXPECT_EQ(recorder.count("glClear", {GL_STENCIL_BUFFER_BIT}), 1);
    EXPECT_EQ(recorder.count("glClearStencil", {7}), 1);
}

TEST_F(RenderTextureTest, TextureTheGPUCannotTakeGivesNoRenderTexture) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One pixel beyond the limit the driver reports is the smallest width it must refuse. The line
    // below covers the other end, a width of zero.
    EXPECT_EQ(RenderTexture::create(maxSize + 1, 4), nullptr);
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
}

TEST_F(RenderTextureTest, OneThatOutlivesItsDirectorLeavesTheNextDirectorsRenderQueuesAlone) {
    RenderTexture* old = RenderTexture::create(8, 8);
    ASSERT_NE(old, nullptr);
    old->retain();
    // end() is followed by one more mainLoop call, in which the shutdown is carried out. The next
    // getInstance then yields a new director, while the retained texture still belongs to the old
    // one.
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    old->release();  // its render queue id goes back to the renderer that is gone

    // The next director's renderer hands out only queues it has: queuing into one is safe.
    RenderTexture* texture = RenderTexture::create(8, 8);
    ASSERT_NE(texture, nullptr);
    texture->begin();
    texture->end();
    // No check follows: the test passes if queuing into the new texture's render queue and running
    // the renderer go through.
    Director::getInstance()->getRenderer()->render();
}

}  // namespace
