/*
 * Checks which cameras a scene holds, in what order they run and what they put on the screen. The
 * pixel tests enter a scene by hand, add quads, render it without the main loop and read single
 * pixels back from the surface. The camera view test goes through the director instead, because
 * culling depends on which scene is running. Scenes from enteredScene() stay retained until
 * TearDown, which lets go of them before the render fixture is taken down.
 */
#include <gtest/gtest.h>

#include "support/RectEquality.h"
#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/CameraView.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/CameraBackgroundBrush.h"
#include "scene/Scene.h"

using fern::Camera;
using fern::CameraFlag;
using fern::Color4B;
using fern::Director;
using fern::Scene;
using fern_test::QuadNode;

namespace {

// Scenes drawn through their cameras on the offscreen surface (320 x 480, one point a pixel).
class SceneTest : public fern_test::RenderTest {
protected:
    // The order matters: the scenes' own references go first, then the pool drops what was
    // autoreleased, and the base fixture is torn down last, so nodes are not left to be destroyed
    // after it.
    void TearDown() override {
        for (Scene* scene : scenes) scene->release();
        pool.clear();
        RenderTest::TearDown();
    }

    // A scene that has entered, as a running scene's would; the test keeps it.
    Scene* enteredScene() {
        Scene* scene = Scene::create();
        // Balanced by the release in TearDown. Without it the scene would depend on the
        // autorelease pool alone.
        scene->retain();
        scenes.push_back(scene);
        // No director runs this scene, so entering is done by hand; it is what makes the default
        // camera join the camera list.
        scene->onEnter();
        return scene;
    }

    // Calls the scene's own render, so one call is one pass over its cameras, with no scheduler,
    // scene change or frame timing in between. The director supplies just the renderer.
    void render(Scene* scene) {
        Director* director = Director::getInstance();
        director->getRenderer()->clear();
        scene->render(director->getRenderer());
    }

    fern::AutoreleasePool pool{"scene test"};
    std::vector<Scene*> scenes;
};

TEST_F(SceneTest, ANewSceneHoldsItsDefaultCameraWhichJoinsOnEnter) {
    Scene* scene = Scene::create();
    // The visiting camera is a static shared by all scenes, so it has to be null whenever no pass
    // is under way.
    EXPECT_EQ(Camera::_visitingCamera, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getDefaultCamera()->getDepth(), 0);
    EXPECT_TRUE(scene->getCameras().empty()) << "cameras join when the scene enters";
    EXPECT_EQ(scene->getContentSize(), fern::Size(320, 480));
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");

    Scene* entered = enteredScene();
    ASSERT_EQ(entered->getCameras().size(), 1u);
    EXPECT_EQ(entered->getCameras()[0], entered->getDefaultCamera());
}

// The default camera is an ordinary child of the scene, so removing all children has to spare it.
// The green quad added afterwards shows that it still draws and is not merely still listed.
TEST_F(SceneTest, RemovingAllChildrenKeepsTheDefaultCamera) {
    Scene* scene = enteredScene();
    scene->addChild(QuadNode::create(0, 0, 320, 480, Color4B::RED));
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getCameras().size(), 1u);
    scene->addChild(QuadNode::create(0, 0, 320, 480, Color4B::GREEN));
    render(scene);
    EXPECT_EQ(readPixel(160, 240), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(Camera::_visitingCamera, nullptr);
}

TEST_F(SceneTest, CamerasAreOrderedByRenderOrderThenByArrival) {
    Scene* scene = enteredScene();
    Camera* late = Camera::create();
    Camera* early = Camera::create();
    // Depth -1 sorts before the three cameras at depth 0. Those keep their order of arrival: the
    // default camera joined on enter, then late, then alsoZero.
    early->setDepth(-1);
    Camera* alsoZero = Camera::create();
    scene->addChild(late);
    scene->addChild(early);
    scene->addChild(alsoZero);
    const std::vector<Camera*> expected = {early, scene->getDefaultCamera(), late, alsoZero};
    EXPECT_EQ(scene->getCameras(), expected);
}

// One scene has entered and the other has not, so the update cannot depend on a scene running or
// having its cameras joined. The default camera sits at the director's eye height in 3D and at z 0
// in 2D.
TEST_F(SceneTest, EveryLivingSceneFollowsTheProjection) {
    Scene* running = enteredScene();
    Scene* waiting = Scene::create();
    Director* director = Director::getInstance();
    director->setProjection(Director::Projection::_3D);
    for (Scene* scene : {running, waiting}) {
        EXPECT_FLOAT_EQ(scene->getDefaultCamera()->getPosition3D().z, director->getZEye());
    }
    director->setProjection(Director::Projection::_2D);
    for (Scene* scene : {running, waiting}) EXPECT_FLOAT_EQ(scene->getDefaultCamera()->getPosition3D().z, 0);
}

TEST_F(SceneTest, NodesAtSeveralOrdersDrawBackToFront) {
    Scene* scene = enteredScene();
    const GLuint texture = fern_test::makeTexture(2, 1, {255, 255, 0, 255, 0, 255, 255, 255});
    // Local z-order under one parent, then global z-order across the tree.
    auto parent = fern_test::makeOwned<fern::Node>();
    scene->addChild(parent.get());
    // Red spans x 0 to 100 and green 50 to 150, so they share 50 to 100. Green is added later but
    // has the lower local z, so a probe at x 75 tells sorting from insertion order.
    parent->addChild(QuadNode::create(0, 0, 100, 100, Color4B::RED), 2);
    parent->addChild(QuadNode::create(50, 0, 100, 100, Color4B::GREEN), 1);
    QuadNode* textured = QuadNode::create(80, 50, 40, 40, Color4B::WHITE, texture);
    parent->addChild(textured, 0);
    // Its local z of 0 would put it under both siblings; the global z overrides that. It spans x
    // 80 to 120 with two texels of 20 points, so x 90 reads the left one and x 110 the right one.
    textured->setGlobalZOrder(1);
    QuadNode* behind = QuadNode::create(0, 0, 320, 480, Color4B::BLUE);
    scene->addChild(behind, 10);
    // The opposite case: local z 10 would draw it last and cover the whole picture, but global z
    // -1 sends it to the back.
    behind->setGlobalZOrder(-1);

    render(scene);
    EXPECT_EQ(readPixel(25, 50), (Pixel{255, 0, 0, 255})) << "red alone";
    EXPECT_EQ(readPixel(75, 20), (Pixel{255, 0, 0, 255})) << "local z 2 over local z 1";
    EXPECT_EQ(readPixel(130, 20), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(90, 70), (Pixel{255, 255, 0, 255})) << "global z 1 over everything, left texel";
    EXPECT_EQ(readPixel(110, 70), (Pixel{0, 255, 255, 255})) << "right texel";
    EXPECT_EQ(readPixel(250, 300), (Pixel{0, 0, 255, 255})) << "global z -1 behind the rest";
}

TEST_F(SceneTest, ASecondCameraDrawsOnlyTheNodesOfItsFlag) {
    Scene* scene = enteredScene();
    QuadNode* everyone = QuadNode::create(0, 0, 50, 50, Color4B::RED);
    QuadNode* secondOnly = QuadNode::create(0, 100, 50, 50, Color4B::GREEN);
    // Replaces the default mask, so the node no longer matches the default camera's flag.
    secondOnly->setCameraMask(static_cast<uint16_t>(CameraFlag::USER1));
    scene->addChild(everyone);
    scene->addChild(secondOnly);

    render(scene);
    EXPECT_EQ(readPixel(25, 25), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(25, 125), (Pixel{0, 0, 0, 255})) << "the default camera skips it";

    // The second camera looks from 100 points further left, so what it draws appears 100 points right.
    Camera* second = Camera::create();
    second->setCameraFlag(CameraFlag::USER1);
    second->setPosition(fern::Vec2(-100, 0));
    // Without a brush the second pass starts from what the first one left, so the red square of
    // the default camera has to survive.
    second->setBackgroundBrush(nullptr);
    scene->addChild(second);
    render(scene);
    // The node spans x 0 to 50 and is shifted by 100, so it appears at 100 to 150. Its unshifted
    // place stays black, as does the place where a shifted red square would show.
    EXPECT_EQ(readPixel(125, 125), (Pixel{0, 255, 0, 255})) << "drawn by the second camera";
    EXPECT_EQ(readPixel(25, 125), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(125, 25), (Pixel{0, 0, 0, 255})) << "the second camera skips the default-flag node";
    EXPECT_EQ(readPixel(25, 25), (Pixel{255, 0, 0, 255}));
}

// Copies what the renderer knows of the visiting camera whenever it is asked to draw.
class CameraViewProbe : public fern::Node {
public:
    // Adds one entry a call, so the size of seen is the number of passes that visited the node.
    // Overriding this overload hides the base class's others, which the using declaration brings
    // back.
    void draw(fern::Renderer* renderer, const fern::Mat4&, uint32_t) override {
        seen.push_back(renderer->getCameraView());
    }
    using fern::Node::draw;

    std::vector<fern::CameraView> seen;
};

TEST_F(SceneTest, EachCameraPassHandsTheRendererItsViewAndOnlyTheDefaultCameraCulls) {
    Scene* scene = Scene::create();
    Camera* second = Camera::create();
    second->setCameraFlag(CameraFlag::USER1);
    second->setPosition(fern::Vec2(-100, 0));
    // Puts the second camera after the default one, so seen[0] belongs to the default camera and
    // seen[1] to this one.
    second->setDepth(1);
    scene->addChild(second);
    auto probe = fern_test::makeOwned<CameraViewProbe>();
    // Both flags are set, so both passes visit the probe and one frame gives two entries.
    probe->setCameraMask(static_cast<uint16_t>(CameraFlag::DEFAULT) |
                         static_cast<uint16_t>(CameraFlag::USER1));
    scene->addChild(probe.get());
    Director* director = Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop();

    ASSERT_EQ(probe->seen.size(), 2u);
    const Camera* cameras[] = {scene->getDefaultCamera(), second};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const fern::CameraView& view = probe->seen[i];
        EXPECT_TRUE(view.visiting);
        EXPECT_EQ(view.culls, i == 0) << "only the running scene's default camera culls";
        // A tolerance of 0: the renderer has to hold the camera's own matrices, not ones worked
        // out again with rounding.
        EXPECT_TRUE(fern_test::matricesNear(view.view, cameras[i]->getViewMatrix(), 0));
        EXPECT_TRUE(fern_test::matricesNear(view.viewProjection, cameras[i]->getViewProjectionMatrix(), 0));
        EXPECT_EQ(view.visibleRect, fern::Rect(director->getVisibleOrigin(), director->getVisibleSize()));
        EXPECT_EQ(view.windowSize, director->getWinSize());
    }
    EXPECT_FALSE(director->getRenderer()->getCameraView().visiting) << "the view goes with the pass";
    EXPECT_FALSE(director->getRenderer()->getCameraView().culls);
}

TEST_F(SceneTest, BackgroundBrushesDecideWhatDepthAPassStartsWith) {
    Scene* scene = enteredScene();
    scene->addChild(QuadNode::create(0, 0, 320, 480, Color4B::RED));
    Director* director = Director::getInstance();
    // With the depth test off the quad would be drawn whatever the depth buffer held, and the
    // three brushes could not be told apart.
    director->getRenderer()->setDepthTest(true);
    auto renderOverNearDepth = [&] {
        // Depth 0 everywhere: nothing at z 0 passes unless the pass's brush clears it.
        glClearColor(0, 0, 0, 1);
        glClearDepthf(0);
        // glClear leaves the depth buffer alone while depth writes are masked off, so they are
        // switched on first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Puts the clear depth back to the GL default of 1, since it is context state that later
        // clears would pick up.
        glClearDepthf(1);
        scene->render(director->getRenderer());
        return readPixel(160, 240);
    };

    EXPECT_EQ(renderOverNearDepth(), (Pixel{255, 0, 0, 255})) << "the depth brush fills depth 1";

    scene->getDefaultCamera()->setBackgroundBrush(fern_test::makeOwned<fern::CameraBackgroundBrush>().get());
    EXPECT_EQ(renderOverNearDepth(), (Pixel{0, 0, 0, 255})) << "the plain brush clears nothing";

    // Depth -1 is the near plane, so the quad at z 0 lies behind what the brush wrote and fails
    // the test.
    scene->getDefaultCamera()->setBackgroundBrush(fern::CameraBackgroundBrush::createDepthBrush(-1));
    EXPECT_EQ(renderOverNearDepth(), (Pixel{0, 0, 0, 255})) << "a brush at the near plane hides everything";
    director->getRenderer()->setDepthTest(false);
}

TEST_F(SceneTest, AViewportChangeMovesThePicture) {
    Scene* scene = enteredScene();
    scene->addChild(QuadNode::create(0, 0, 50, 50, Color4B::RED));
    // Set after the scene has entered, so the camera has to pick up the new viewport. An offset of
    // 100 moves the square from x 0 to 50 over to 100 to 150.
    glView().setViewPortInPoints(100, 0, 320, 480);
    render(scene);
    EXPECT_EQ(readPixel(125, 25), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(25, 25), (Pixel{0, 0, 0, 255}));
}

}  // namespace
