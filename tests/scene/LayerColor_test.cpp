// Colour and gradient layers: their corners and colours, and what they put on screen.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdlib>

#include "SceneInputKit.h"
#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "scene/Layer.h"
#include "scene/Scene.h"

using namespace fern;
using fern_test::GLRecorder;

namespace {

// Reads the corners a layer would draw, through member pointers so that no cast pretends the layer is one.
template <class L>
struct Peek : L {
    // Naming the member through Peek satisfies protected access, while the member pointer itself
    // has the type of the class that declares it and so applies to a plain layer. The result
    // points into the layer, so later changes show through it.
    static const Vec2* vertices(const L* layer) { return layer->*(&Peek::_squareVertices); }
    static const Color4F* colors(const L* layer) { return layer->*(&Peek::_squareColors); }
};

::testing::AssertionResult colorNear(const Color4F& actual, const Color4F& expected) {
    // The tolerance is far below one byte step, 1 / 255 or about 0.0039, so a colour that is off
    // by a single step still fails.
    const float tolerance = 1e-4f;
    if (std::abs(actual.r - expected.r) < tolerance && std::abs(actual.g - expected.g) < tolerance &&
        std::abs(actual.b - expected.b) < tolerance && std::abs(actual.a - expected.a) < tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a << ") is not ("
           << expected.r << ", " << expected.g << ", " << expected.b << ", " << expected.a << ")";
}

class LayerColorTest : public fern_test::RenderTest {
protected:
    // Draws one frame before returning, so pixels can be read at once; a recorder created
    // afterwards does not see that frame.
    void show(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop();
    }
};

TEST_F(LayerColorTest, CornersAndColoursFollowSizeColourAndOpacity) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    const Vec2* corners = Peek<LayerColor>::vertices(layer);
    // The order is bottom left, bottom right, top left, top right, which is what a strip of two
    // triangles needs to cover the rectangle.
    EXPECT_EQ(corners[0], Vec2(0, 0));
    EXPECT_EQ(corners[1], Vec2(100, 0));
    EXPECT_EQ(corners[2], Vec2(0, 50));
    EXPECT_EQ(corners[3], Vec2(100, 50));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(colorNear(Peek<LayerColor>::colors(layer)[i], Color4F(1, 0, 0, 128 / 255.0f))) << i;
    }
    // The colours above are not multiplied by their alpha (red stays 1 at alpha 128 / 255), so the
    // blending has to do that multiplication.
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::BLEND_STRAIGHT);
    // This program applies no matrix, so the layer must hand it corners that are already
    // transformed.
    EXPECT_EQ(layer->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::ShaderName::POSITION_COLOR_NO_MVP));

    layer->setContentSize(Size(30, 40));
    // The pointer was taken before the resize, and the new size is still visible through it.
    EXPECT_EQ(corners[3], Vec2(30, 40));
    layer->setOpacity(255);
    layer->setColor(Color3B(0, 255, 0));
    EXPECT_TRUE(colorNear(Peek<LayerColor>::colors(layer)[2], Color4F(0, 1, 0, 1)));

    // Without arguments the layer fills the 320 by 480 window in fully transparent black; with
    // only a colour it takes the same size.
    LayerColor* plain = LayerColor::create();
    EXPECT_EQ(plain->getContentSize(), Size(320, 480));
    EXPECT_TRUE(colorNear(Peek<LayerColor>::colors(plain)[0], Color4F(0, 0, 0, 0)));
    EXPECT_EQ(LayerColor::create(Color4B::BLUE)->getContentSize(), Size(320, 480));
}

TEST_F(LayerColorTest, GradientCornersFollowTheVector) {
    const Color4F red(1, 0, 0, 1), blue(0, 0, 1, 1), half(0.5f, 0, 0.5f, 1), black(0, 0, 0, 1);
    // The vector points from the start colour to the end colour. For (1, 1) the bottom left corner
    // lies furthest back and is all red, the top right is all blue, and the other two lie halfway
    // and get an even mix. A zero vector gives no direction to spread along, so the start colour
    // fills all four corners.
    struct Case {
        const char* name;
        Vec2 vector;
        // bottom left, bottom right, top left, top right
        Color4F corners[4];
    } cases[] = {
        {"downwards: start on top", Vec2(0, -1), {blue, blue, red, red}},
        {"diagonal, compressed: the corners fully", Vec2(1, 1), {red, half, half, blue}},
        {"no direction: plain start colour", Vec2(0, 0), {red, red, red, red}},
    };
    for (const Case& c : cases) {
        auto* layer = new Peek<LayerGradient>();
        layer->initWithColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(colorNear(Peek<LayerGradient>::colors(layer)[i], c.corners[i])) << c.name << " " << i;
        }
        // Balances the reference that came with new. The checks in the loop are expectations, not
        // assertions, so a failure still gets here.
        layer->release();
    }

    LayerGradient* plain = LayerGradient::create();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(colorNear(Peek<LayerGradient>::colors(plain)[i], black)) << i;
    // Each setter has to refresh the corners by itself, since nothing is drawn between these calls
    // and the checks.
    plain->setStartColor(Color3B(255, 0, 0));
    plain->setEndColor(Color3B(0, 0, 255));
    plain->setVector(Vec2(0, 1));
    EXPECT_TRUE(colorNear(Peek<LayerGradient>::colors(plain)[0], red)) << "upwards: start at the bottom";
    EXPECT_TRUE(colorNear(Peek<LayerGradient>::colors(plain)[3], blue));
}

TEST_F(LayerColorTest, GradientOpacitiesComeFromBothColoursTimesTheNodes) {
    auto* layer = new Peek<LayerGradient>();
    // The two alphas are kept as the gradient's own start and end opacities and do not become the
    // opacity of the node.
    layer->initWithColor(Color4B(255, 0, 0, 128), Color4B(0, 0, 255, 64), Vec2(0, -1));
    EXPECT_EQ(layer->getOpacity(), 255) << "the node itself stays opaque";
    EXPECT_NEAR(Peek<LayerGradient>::colors(layer)[2].a, 128 / 255.0f, 1e-4);
    EXPECT_NEAR(Peek<LayerGradient>::colors(layer)[0].a, 64 / 255.0f, 1e-4);
    // 51 / 255 is 0.2, so the start corners drop from about 0.502 to about 0.100: the node's
    // opacity scales the gradient's and does not replace it.
    layer->setOpacity(51);
    EXPECT_NEAR(Peek<LayerGradient>::colors(layer)[2].a, 0.2f * 128 / 255.0f, 1e-4);
    layer->release();
}

TEST_F(LayerColorTest, HalfTransparentRedOverBlackGivesHalfRed) {
    // No size is given, so the layer covers the window and (160, 240) is in its middle. Straight
    // blending leaves 255 * 128 / 255 = 128 of red over black.
    show(LayerColor::create(Color4B(255, 0, 0, 128)));
    const Pixel pixel = readPixel(160, 240);
    EXPECT_NEAR(pixel.r, 128, 1);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(pixel.b, 0);
}

TEST_F(LayerColorTest, CornersAreTransformedOnTheCPUWithOneDrawPerFrame) {
    Node* parent = fern_test::newNode();
    parent->setPosition(Vec2(100, 200));
    parent->setScale(2);
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), 20, 10);
    // A layer ignores its anchor when placed, so this is its lower left corner and not its centre.
    layer->setPosition(Vec2(5, 5));
    parent->addChild(layer);
    show(parent);
    // (5, 5) to (25, 15) in the parent, scaled twice from (100, 200): (110, 210) to (150, 230).
    EXPECT_EQ(readPixel(111, 211), (Pixel{0, 255, 0, 255}));
    // This probe and the one before it sit one pixel inside opposite corners; the three after it
    // lie just off the left, right and top edges.
    EXPECT_EQ(readPixel(149, 229), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(108, 211), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(151, 229), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(140, 232), (Pixel{0, 0, 0, 255}));

    // Recording starts after the frame drawn by show, so the single strip of four vertices belongs
    // to the second frame alone.
    GLRecorder gl;
    Director::getInstance()->mainLoop();
    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLE_STRIP, 0, 4}), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LayerColorTest, GradientShowsStartOnTopAndEndAtTheBottom) {
    auto* layer = LayerGradient::create();
    // The layer was already initialised by create; this second call replaces its colours and
    // direction.
    layer->initWithColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), Vec2(0, -1));
    show(layer);
    const Pixel top = readPixel(160, 479), bottom = readPixel(160, 0), middle = readPixel(160, 240);
    // Pixels are sampled at their centres, half a row from the edge: 255 * 479.5 / 480 is about
    // 254.7, so the pure colour is not quite reached and a small margin is left.
    EXPECT_GE(top.r, 253);
    EXPECT_LE(top.b, 2);
    EXPECT_LE(bottom.r, 2);
    EXPECT_GE(bottom.b, 253);
    EXPECT_NEAR(middle.r, 128, 2);
    EXPECT_NEAR(middle.b, 128, 2);
}

}  // namespace
