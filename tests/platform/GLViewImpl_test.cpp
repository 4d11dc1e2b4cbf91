/*
 * Checks how a GL view and its surface choose formats, turn points into pixels, build a
 * framebuffer, clip, deliver touches and shut down. The first tests create their views by hand;
 * the later ones derive from a fixture that supplies a surface of 640 by 1136 pixels at two pixels
 * per point. Context attributes and the director are shared by the whole process, so tests that
 * depend on the attributes set them before creating a view. Results are read back from GL itself
 * where possible, and a final glGetError catches errors left by earlier calls.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/DirectorFixtures.h"
#include "support/GLRecorder.h"
#include "support/GLTestFixture.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "host/gl/GLContext.h"
#include "host/gl/GLLayer.h"
#include "host/views/Screen.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Scene.h"

using fern::GLViewImpl;

namespace {

// One row of the format table. The attributes are listed as red, green, blue, alpha, depth and
// stencil bits, and the expected values are those of the two static members after conversion.
struct AttrsCase {
    const char* name;
    fern::GLContextAttrs attrs;
    std::string expectedPixelFormat;
    unsigned int expectedDepthFormat;
};

// gtest finds this through the argument's namespace, so it has to stay beside AttrsCase; failures
// then print the name instead of raw bytes.
void PrintTo(const AttrsCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertAttrsTest : public ::testing::TestWithParam<AttrsCase> {};

TEST_P(ConvertAttrsTest, SelectsFormatsOrLeavesThem) {
    // A known starting point that differs from every selection below.
    GLViewImpl::_pixelFormat = "untouched";
    GLViewImpl::_depthFormat = 0x1234;
    // The attributes are stored statically, and convertAttrs, which takes no arguments, works from
    // them, so they must be set first.
    fern::GLView::setGLContextAttrs(GetParam().attrs);
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::_pixelFormat, GetParam().expectedPixelFormat);
    EXPECT_EQ(GLViewImpl::_depthFormat, GetParam().expectedDepthFormat);
}

// Colour and depth are chosen separately. {8, 8, 8, 0, 16, 0} matches neither and leaves both
// values alone, while {8, 8, 8, 8, 24, 0} selects the colour format but keeps 0x1234, because
// depth 24 without a stencil selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Attrs, ConvertAttrsTest,
    ::testing::Values(
        AttrsCase{"Rgba8Depth24Stencil8", {8, 8, 8, 8, 24, 8}, "EAGLColorFormatRGBA8", 0x88F0},
        AttrsCase{"Rgb565NoDepth", {5, 6, 5, 0, 0, 0}, "EAGLColorFormat565", 0},
        AttrsCase{"OtherLeavesBoth", {8, 8, 8, 0, 16, 0}, "untouched", 0x1234},
        AttrsCase{"DepthWithoutStencilLeavesDepth", {8, 8, 8, 8, 24, 0}, "EAGLColorFormatRGBA8", 0x1234}),
    [](const ::testing::TestParamInfo<AttrsCase>& info) { return std::string(info.param.name); });

TEST(FernEAGLViewTest, ColourFormatStringSelectsGLFormat) {
    EXPECT_EQ(FernEAGLView::convertPixelFormat("EAGLColorFormat565"), 0x8D62u);
    EXPECT_EQ(FernEAGLView::convertPixelFormat("EAGLColorFormatRGBA8"), 0x8058u);
    // An empty string falls back to the same format as RGBA8.
    EXPECT_EQ(FernEAGLView::convertPixelFormat(""), 0x8058u);
}

TEST(FernEAGLViewTest, PixelSizeTruncatesPointsThenProduct) {
    struct Case {
        host::Size points;
        double scale;
        int width, height;
    };
    // Fractions are cut twice. 321.9 points at 1.5 become 321, then 481.5, then 481; multiplying
    // first would give 482. Likewise 320.9 at 2 gives 640, not 641.
    const Case cases[] = {
        {{320, 568}, 2, 640, 1136},
        {{320.9, 568.99}, 2, 640, 1136},
        {{321.9, 100.5}, 1.5, 481, 150},
        {{414, 736}, 3, 1242, 2208},
    };
    // One view serves all the cases, so its pixel size must follow a frame and scale set after
    // creation.
    auto view = FernEAGLView::viewWithFrame({{0, 0}, {1, 1}}, "EAGLColorFormatRGBA8");
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        view->setFrame({{0, 0}, c.points});
        view->setContentScaleFactor(c.scale);
        EXPECT_EQ(view->getWidth(), c.width) << c.points.width << " x " << c.scale;
        EXPECT_EQ(view->getHeight(), c.height) << c.points.height << " x " << c.scale;
    }
}

// Counts the frames the director presents.
class CountingGLView : public fern::GLView {
public:
    void end() override { release(); }
    // Claims to be ready although it has no surface, so readiness cannot be the reason why a frame
    // goes uncounted.
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { ++frames; }
    void setIMEKeyboardState(bool) override {}
    int frames = 0;
};

TEST(FernEAGLViewTest, IncompleteFramebufferIsReportedAndNotDrawnInto) {
    // A frame of zero by zero gives the attachments no pixels, and without them the framebuffer
    // cannot be complete.
    auto view =
        FernEAGLView::viewWithFrame({{0, 0}, {0, 0}}, "EAGLColorFormatRGBA8", GL_DEPTH24_STENCIL8_OES);
    ASSERT_NE(view, nullptr);
    auto* counting = new CountingGLView();
    fern::Director::getInstance()->setOpenGLView(counting);

    ::testing::internal::CaptureStderr();
    view->layoutIfNeeded();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_NE(log.find("incomplete"), std::string::npos) << log;
    EXPECT_EQ(counting->frames, 0);

    // A real size makes it complete, and the layout then draws at once.
    view->setFrame({{0, 0}, {32, 32}});
    // The new frame must have marked the layout as needed, or this call would do nothing and the
    // count would stay at 0.
    view->layoutIfNeeded();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(counting->frames, 1);

    // The director drew in the view's context: it goes while that context is current.
    fern_test::purgeDirector();
    // The reference from new is given up only after the purge, so the view outlives the director's
    // use of it.
    counting->release();
}

TEST(GLViewImplTest, FullScreenViewMakesItsOwnSurfaceFromTheContextAttributes) {
    // Must come before create, which takes the formats of the new surface from these attributes.
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    GLViewImpl* view = GLViewImpl::create("ignored");
    ASSERT_NE(view, nullptr);
    auto* eaglView = static_cast<FernEAGLView*>(view->getEAGLView());
    ASSERT_NE(eaglView, nullptr);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(eaglView->pixelFormat(), "EAGLColorFormatRGBA8");
    EXPECT_EQ(eaglView->depthFormat(), 0x88F0u);
    EXPECT_TRUE(eaglView->isMultipleTouchEnabled());

    const host::Screen& screen = host::Screen::main();
    // Expected pixels follow the surface's own rule: the points are cut to whole numbers before
    // the scale is applied.
    const fern::Size pixels(static_cast<float>(int(screen.bounds().size.width) * screen.scale()),
                            static_cast<float>(int(screen.bounds().size.height) * screen.scale()));
    EXPECT_EQ(view->getFrameSize(), pixels);
    EXPECT_EQ(view->getDesignResolutionSize(), pixels);
    EXPECT_EQ(view->getContentScaleFactor(), static_cast<float>(screen.scale()));

    // Settles the pending layout first, so that the request checked at the end can only come from
    // the new scale.
    eaglView->layoutIfNeeded();
    EXPECT_TRUE(view->setContentScaleFactor(1.5f));
    EXPECT_EQ(view->getScaleX(), 1.5f);
    EXPECT_EQ(view->getScaleY(), 1.5f);
    EXPECT_TRUE(eaglView->needsLayout()) << "a new scale asks the surface for a layout";
}

// A view made this way owns its surface: ending it takes the GL context along, and the director goes
// after it, with no context current, holding the renderer's buffers and vertex array objects.
TEST(GLViewImplTest, TheDirectorEndsAfterAViewThatTookItsContextAlong) {
    fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    GLViewImpl* view = GLViewImpl::create("ignored");
    ASSERT_NE(view, nullptr);
    fern::Director* director = fern::Director::getInstance();
    director->setOpenGLView(view);
    static_cast<FernEAGLView*>(view->getEAGLView())->layoutIfNeeded();
    // Without vertex array objects the director would hold none at the end, and the case described
    // above would not be exercised.
    ASSERT_TRUE(fern::Configuration::getInstance()->supportsShareableVAO());
    director->runWithScene(fern::Scene::create());
    director->mainLoop();

    // The loop runs once more after end, and only then is the context expected to be gone.
    director->end();
    director->mainLoop();
    EXPECT_EQ(host::GLContext::currentContext(), nullptr) << "the context went with the view";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class OffscreenViewTest : public GLTestFixture {};

TEST_F(OffscreenViewTest, ReportsPixelsAndHasCompleteDepthStencilFramebuffer) {
    EXPECT_EQ(eaglView().getWidth(), 640);
    EXPECT_EQ(eaglView().getHeight(), 1136);
    EXPECT_EQ(glView().getFrameSize().width, 640);
    EXPECT_EQ(glView().getFrameSize().height, 1136);
    EXPECT_EQ(glView().getDesignResolutionSize().width, 640);
    EXPECT_EQ(glView().getDesignResolutionSize().height, 1136);
    EXPECT_EQ(eaglView().surfaceSize().width, 640);
    EXPECT_EQ(eaglView().surfaceSize().height, 1136);
    EXPECT_TRUE(glView().isRetinaDisplay());
    EXPECT_EQ(glView().getEAGLView(), &eaglView());

    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Depth and stencil are separate attachment points in GLES 2, so a buffer that packs both has
    // to be attached to each.
    for (GLenum attachment : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
        GLint type = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        EXPECT_EQ(type, GL_RENDERBUFFER) << attachment;
    }
    GLint depthBits = 0;
    GLint stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A driver may grant more depth than was asked for, so this is a lower bound.
    EXPECT_GE(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenViewTest, ClearToRedReadsBackAfterSwap) {
    drawFrame([] {
        glViewport(0, 0, 640, 1136);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    });
    // One point near a corner and the last valid pixel at the opposite one, so a clear that
    // covered only part of the surface would show.
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(639, 1135), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenViewTest, ScissorTruncatesToPixelsAndReadsBackInPoints) {
    // Half the pixel size in both directions gives a scale of exactly 2 with no border, which
    // keeps the numbers below simple.
    glView().setDesignResolutionSize(320, 568, fern::ResolutionPolicy::SHOW_ALL);
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(glView().isScissorEnabled());
    // Each value is doubled and then cut: 10.3 gives 20, 20.6 gives 41, 100.7 gives 201 and 50.9
    // gives 101. Reading back halves the whole pixels, so 20.6 returns as 20.5.
    glView().setScissorInPoints(10.3f, 20.6f, 100.7f, 50.9f);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 41);
    EXPECT_EQ(box[2], 201);
    EXPECT_EQ(box[3], 101);
    const fern::Rect rect = glView().getScissorRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 10.0f);
    EXPECT_FLOAT_EQ(rect.origin.y, 20.5f);
    EXPECT_FLOAT_EQ(rect.size.width, 100.5f);
    EXPECT_FLOAT_EQ(rect.size.height, 50.5f);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(glView().isScissorEnabled());
}

// A clipping box no int holds (a layout or scroll view sized past any screen) is held at the int's bounds.
TEST_F(OffscreenViewTest, AScissorPastWhatAnIntHoldsIsHeldAtItsBounds) {
    glView().setDesignResolutionSize(320, 568, fern::ResolutionPolicy::SHOW_ALL);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, w, h;
        GLint box[4];
    };
    // Inputs are in points and are doubled first, so 1e10 becomes 2e10 and is held at INT_MAX.
    // Not-a-number becomes 0. Each value is limited by itself: in the last row only x is held,
    // while 5 and 10 scale to 10 and 20 as usual.
    const Case cases[] = {
        {0, 0, 1e10f, 1e10f, {0, 0, INT_MAX, INT_MAX}},
        {-1e10f, -1e10f, inf, inf, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
        {nan, nan, nan, nan, {0, 0, 0, 0}},
        {-inf, 5, 10, 10, {INT_MIN, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        glView().setScissorInPoints(c.x, c.y, c.w, c.h);
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(box, box + 4), std::vector<GLint>(c.box, c.box + 4))
            << c.x << " " << c.w;
        // glScissor reports an error for a negative width or height, so this also shows that no
        // size wrapped around.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(OffscreenViewTest, TwelveTouchesInOneNotificationReachTheDispatcherAsTen) {
    std::vector<std::vector<int>> began;
    std::vector<std::vector<int>> ended;
    auto* listener = fern::EventListenerTouchAllAtOnce::create();
    // Makes a callback that appends the IDs of one notification as one list, so the outer size
    // counts notifications. It keeps a reference, so the vector must live as long as events can
    // arrive.
    auto record = [](std::vector<std::vector<int>>& into) {
        return [&into](const std::vector<fern::Touch*>& touches, fern::Event*) {
            std::vector<int> ids;
            for (fern::Touch* touch : touches) ids.push_back(touch->getID());
            into.push_back(ids);
        };
    };
    listener->onTouchesBegan = record(began);
    listener->onTouchesEnded = record(ended);
    fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    host::TouchSet touches;
    // The host's identifiers run from 1000 to 1011; the engine reports its own IDs, 0 to 9.
    for (int i = 0; i < 12; ++i) touches.push_back({static_cast<std::uintptr_t>(1000 + i), {10.0 * i, 20.0}});
    eaglView().touchesBegan(touches);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    eaglView().touchesEnded(touches);
    ASSERT_EQ(ended.size(), 1u);
    // All twelve touches are ended, but only the ten that were accepted may be reported.
    EXPECT_EQ(ended[0].size(), 10u);

    // Every slot is free again: the two dropped touches never held one.
    eaglView().touchesBegan({{2000, {1, 1}}});
    ASSERT_EQ(began.size(), 2u);
    EXPECT_EQ(began[1], std::vector<int>{0});
}

TEST_F(OffscreenViewTest, TouchPositionsAreScaledToPixelsThenToDesignPoints) {
    // The design is less tall than the frame. At a scale of 1 it fills the width and leaves a
    // border of (1136 - 960) / 2 = 88 pixels above and below.
    glView().setDesignResolutionSize(640, 960, fern::ResolutionPolicy::SHOW_ALL);
    std::vector<fern::Vec2> locations;
    auto* listener = fern::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&locations](const std::vector<fern::Touch*>& touches, fern::Event*) {
        locations.push_back(touches[0]->getLocationInView());
    };
    fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // 160 x 284 points is the middle of the 640 x 1136 pixel frame.
    eaglView().touchesBegan({{1, {160, 284}}});
    ASSERT_EQ(locations.size(), 1u);
    // 160 and 284 points become 320 and 568 pixels; taking the 88-pixel border from the height
    // leaves 480, the middle of the design.
    EXPECT_NEAR(locations[0].x, 320.0f, 1e-3f);
    EXPECT_NEAR(locations[0].y, 480.0f, 1e-3f);
}

class WithoutDiscardExtensionTest : public GLTestFixture {
protected:
    // The surface's context and the engine both read the extension list through glGetString.
    void SetUp() override {
        // Has to come before the base set-up, which creates the context: a list that was already
        // read would still contain the extension.
        fern_test::GLRecorder::hideExtension("discard_framebuffer");
        GLTestFixture::SetUp();
    }
    void TearDown() override {
        GLTestFixture::TearDown();
        // Restored after the base teardown, so that later tests see the full list again.
        fern_test::GLRecorder::showAllExtensions();
    }
};

TEST_F(WithoutDiscardExtensionTest, SwapSkipsTheDiscard) {
    // Stops the test if the extension is still reported, since the swap below would then not take
    // the path under test.
    ASSERT_FALSE(fern::Configuration::getInstance()->supportsDiscardFramebuffer());
    drawFrame([] {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    });
    // The image must survive the swap, and no GL error may be left behind, when nothing is
    // discarded.
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
