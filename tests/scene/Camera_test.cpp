/*
 * Checks how a camera maps between world and window points, where it stands in the render order,
 * how it joins a scene, and what it clears and sets on the GL surface. The first group of tests
 * needs only a view of a known size, while the second draws and reads pixels and GL state back. A
 * camera takes its projection from the director, so each test that depends on one sets it before
 * creating the camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/DirectorFixtures.h"
#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/CameraBackgroundBrush.h"
#include "scene/Scene.h"

using fern::Camera;
using fern::CameraBackgroundBrush;
using fern::Director;
using fern::Rect;
using fern::Vec2;
using fern::Vec3;
using fern_test::GLRecorder;

namespace {

// The director with a surface-less view of 640 x 960 points.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        director->setOpenGLView(fern_test::RecordingGLView::create(640, 960));
    }
    // The director is shared between tests, so the view is dropped and the projection put back
    // after those that chose 2D.
    void TearDown() override {
        director->setOpenGLView(nullptr);
        director->setProjection(Director::Projection::_3D);
    }

    // Autoreleased cameras and scenes are held here until the fixture is destroyed, which comes
    // after TearDown().
    fern::AutoreleasePool pool{"camera test"};
    Director* director = nullptr;
};

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(CameraTest, A2DCameraMapsTheWindowOntoItself) {
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    EXPECT_EQ(camera->getDepth(), 0);
    expectNear(camera->project(Vec3(0, 0, 0)), Vec2(0, 0));
    expectNear(camera->project(Vec3(640, 960, 0)), Vec2(640, 960));
    expectNear(camera->project(Vec3(100, 200, 500)), Vec2(100, 200));  // no perspective
}

TEST_F(CameraTest, A3DCameraLooksAtTheWindowsCentreFromItsEye) {
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    const Vec3 eye = camera->getPosition3D();
    EXPECT_FLOAT_EQ(eye.x, 320);
    EXPECT_FLOAT_EQ(eye.y, 480);
    // The eye stands over the middle of the 640 x 960 window, at the director's distance from the
    // canvas plane z = 0.
    EXPECT_FLOAT_EQ(eye.z, director->getZEye());
    expectNear(camera->project(Vec3(320, 480, 0)), Vec2(320, 480));
    // The 60-degree view spans the window height at the canvas.
    expectNear(camera->project(Vec3(320, 480, 100)), Vec2(320, 480));
    EXPECT_NEAR(camera->project(Vec3(320, 960, 0)).y, 960, 1) << "the view spans about the window height";

    // A window point with its depth comes back to the world point it was projected from.
    const Vec3 world(100, 700, -50);
    const fern::Mat4& viewProjection = camera->getViewProjectionMatrix();
    fern::Vec4 clip;
    viewProjection.transformVector(fern::Vec4(world.x, world.y, world.z, 1), &clip);
    const Vec2 window = camera->project(world);
    // Dividing by w gives a depth of -1 to 1, and unproject() takes it as 0 to 1, hence (d + 1) /
    // 2: a depth of 0 becomes 0.5. Without the right depth the point would come back elsewhere on
    // the same line of sight.
    const Vec3 back = camera->unproject(Vec3(window.x, window.y, (clip.z / clip.w + 1) / 2));
    EXPECT_NEAR(back.x, world.x, 0.05f);
    EXPECT_NEAR(back.y, world.y, 0.05f);
    EXPECT_NEAR(back.z, world.z, 0.05f);
    EXPECT_NEAR(camera->getDepthInView(fern::Mat4()), director->getZEye(), 1e-2f)
        << "the origin lies zEye ahead";
}

TEST_F(CameraTest, TheViewFollowsTheCamerasWorldTransform) {
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    // The matrix is asked for once before the move, so a result kept from the old position would
    // show in the next check.
    camera->getViewProjectionMatrix();
    camera->setPosition(Vec2(-100, 0));
    // Moving the camera 100 points left shifts what it sees 100 points right.
    expectNear(camera->project(Vec3(0, 0, 0)), Vec2(100, 0));
}

TEST_F(CameraTest, RenderOrderPutsFrameBufferCamerasFirstAndOrdersByDepth) {
    Camera* camera = Camera::create();
    // The order is a base plus the depth. Without a frame buffer the base is 127 * 256 = 32512, so
    // a depth of -1 gives 32511.
    EXPECT_EQ(camera->getRenderOrder(), 32512);
    camera->setDepth(-1);
    EXPECT_EQ(camera->getRenderOrder(), 32511);
    fern::experimental::FrameBuffer* fbo = fern::experimental::FrameBuffer::create(2, 4, 4);
    camera->setFrameBufferObject(fbo);
    // The frame buffer created with 2 as its first argument gives a base of 2 * 256 = 512, and the
    // depth of -1 makes it 511. That is far below 32511, so this camera sorts ahead of those
    // drawing to the default target.
    EXPECT_EQ(camera->getRenderOrder(), 2 * 256 - 1);
    camera->setFrameBufferObject(nullptr);
}

TEST_F(CameraTest, JoiningAScenesCameraListHappensOnce) {
    fern::Scene* scene = fern::Scene::create();
    Camera* camera = Camera::create();
    camera->setScene(scene);
    EXPECT_EQ(scene->getCameras().size(), 1u);
    // Setting the same scene again must not add a second entry, and setting null takes the camera
    // off the list.
    camera->setScene(scene);
    EXPECT_EQ(scene->getCameras().size(), 1u);
    camera->setScene(nullptr);
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(CameraTest, ScreenPointsHitRectanglesEdgesIncluded) {
    director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    const fern::Mat4 worldToLocal;  // the node sits at the world's origin
    // Corners at the window's origin are hit exactly; elsewhere the unprojected ray carries rounding.
    const Rect rect(100, 100, 50, 50);
    // The misses are a point 1 right of the edge at x = 150, a rectangle of no width and one of
    // negative height. The last two fail even though the point lies on their corner.
    struct Case {
        Vec2 point;
        Rect rect;
        bool hit;
    } cases[] = {
        {{125, 125}, rect, true},  {{0, 0}, Rect(0, 0, 50, 50), true}, {{0, 25}, Rect(0, 0, 50, 50), true},
        {{151, 125}, rect, false}, {{0, 0}, Rect(0, 0, 0, 50), false}, {{0, 0}, Rect(0, 0, 50, -1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fern::isScreenPointInRect(c.point, camera, worldToLocal, c.rect, nullptr), c.hit)
            << c.point.x << ", " << c.point.y;
    }
    Vec3 hit;
    ASSERT_TRUE(fern::isScreenPointInRect(Vec2(110, 120), camera, worldToLocal, rect, &hit));
    EXPECT_NEAR(hit.x, 110, 1e-3f);
    EXPECT_NEAR(hit.y, 120, 1e-3f);
    // Without a camera there is no ray to cast, and the answer is false. The output pointer is
    // optional, as the null in the loop above shows.
    EXPECT_FALSE(fern::isScreenPointInRect(Vec2(110, 120), nullptr, worldToLocal, rect, nullptr));
}

TEST_F(CameraTest, CamerasStartWithADepthBrushAtTheFarPlane) {
    Camera* camera = Camera::create();
    CameraBackgroundBrush* brush = camera->getBackgroundBrush();
    // Stops the test here, since the lines below dereference the brush.
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_EQ(static_cast<fern::CameraBackgroundDepthBrush*>(brush)->getDepth(), 1);
    // The base brush reports NONE, while the one a camera starts with reports DEPTH.
    EXPECT_EQ(fern_test::makeOwned<CameraBackgroundBrush>()->getBrushType(),
              CameraBackgroundBrush::BrushType::NONE);
}

// ---- on the GL surface

class CameraDrawingTest : public fern_test::RenderTest {
protected:
    void TearDown() override {
        // Emptied before the base fixture is taken down. As a member the pool would otherwise hold
        // its cameras and frame buffers until after that.
        pool.clear();
        RenderTest::TearDown();
    }
    fern::AutoreleasePool pool{"camera drawing test"};
};

TEST_F(CameraDrawingTest, TheDepthBrushWritesDepthOnlyAndPutsTheSwitchesBack) {
    Camera* camera = Camera::create();
    glClearColor(0, 0, 1, 1);
    // The depth buffer starts at 0, the opposite of the 1 the brush is to write.
    glClearDepthf(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth writes go off last, because glClear() obeys the mask and would leave the depth buffer
    // as it was. The test, function and mask are then all in a known state that the brush has to
    // bring back.
    glDepthMask(GL_FALSE);

    GLRecorder gl;
    camera->clearBackground();
    EXPECT_EQ(readPixel(10, 10), (Pixel{0, 0, 255, 255})) << "colour untouched";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_FALSE(depthWrite);
    EXPECT_EQ(gl.count("glStencilMask", {0xFFFFF}), 1);
    // Six indices make two triangles, the one quad that covers the viewport.
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 6, GL_UNSIGNED_SHORT}), 1);

    // Depth is now 1 everywhere: a quad at depth 0.5 passes a less-than test.
    glEnable(GL_DEPTH_TEST);
    // Had the depth stayed at 0, 0.5 < 0 would fail and the pixel would remain blue.
    glDepthFunc(GL_LESS);
    fern_test::drawQuad(
        fern::GLProgramState::getOrCreateWithGLProgramName(fern::GLProgram::ShaderName::POSITION_COLOR),
        fern_test::makeQuad(0, 0, 50, 50, 255, 0, 0, 255));
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 0, 0, 255}));
    glDisable(GL_DEPTH_TEST);
}

TEST_F(CameraDrawingTest, TheViewportComesFromTheDefaultViewportOrTheFrameBuffer) {
    Camera* camera = Camera::create();
    Camera::_defaultViewport = fern::experimental::Viewport(10, 20, 300, 400);
    // With no frame buffer set, the static default viewport is used as it is, in pixels.
    camera->applyViewport();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 400);

    camera->setFrameBufferObject(fern::experimental::FrameBuffer::create(1, 64, 32));
    // With a frame buffer the viewport is a set of fractions of its 64 x 32 size: x = 0.5 * 64 =
    // 32, y = 0.25 * 32 = 8, width 32 and height 16.
    camera->setViewport(fern::experimental::Viewport(0.5f, 0.25f, 0.5f, 0.5f));
    camera->applyViewport();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 32);
    EXPECT_EQ(viewport[1], 8);
    EXPECT_EQ(viewport[2], 32);
    EXPECT_EQ(viewport[3], 16);
    camera->setFrameBufferObject(nullptr);
}

}  // namespace
