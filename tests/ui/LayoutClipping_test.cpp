// What a layout puts on screen: its children cut at its edges by the stencil buffer or the scissor box,
// nested clipping, the GL state left as found, and its backgrounds.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "renderer/ImageFixtures.h"
#include "support/RenderTestKit.h"
#include "support/SceneTestKit.h"
#include "support/TemporaryFolder.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "ui/Layout.h"

using fern::Color3B;
using fern::Color4B;
using fern::Director;
using fern::LayerColor;
using fern::Node;
using fern::Rect;
using fern::Scene;
using fern::Size;
using fern::Vec2;
using fern::ui::Layout;

namespace {

// An autoreleased node of no particular kind.
Node* plainNode() {
    // The pool owns the first reference, so callers must not delete the node; a parent that should
    // keep it takes its own.
    auto* node = new Node();
    node->autorelease();
    return node;
}

using Clipping = Layout::ClippingType;

// Reaches what only the layout itself reads: the stencil layer counter.
struct LayoutPeek : Layout {
    // Deriving from the layout is what grants access to the counter; no object of this type is
    // made. The tests expect -1 whenever no stencil clipping is under way.
    static int32_t stencilLayer() { return _stencilLayer; }
};

// Labels the trace of a failing case.
const char* nameOf(Clipping type) {
    return type == Clipping::STENCIL ? "stencil" : "scissor";
}

// The GL state that clipping changes while it draws.
struct ClipState {
    GLboolean stencilTest, scissorTest, depthWrite;
    GLint stencilWriteMask, stencilFunc, stencilRef, stencilValueMask, stencilFail, stencilDepthFail,
        stencilDepthPass;

    // Asks GL itself and not the renderer's own record, so a context must be current. The stencil
    // queries return the front-face values.
    static ClipState read() {
        ClipState state{};
        state.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthWrite);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &state.stencilWriteMask);
        glGetIntegerv(GL_STENCIL_FUNC, &state.stencilFunc);
        glGetIntegerv(GL_STENCIL_REF, &state.stencilRef);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &state.stencilValueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &state.stencilFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &state.stencilDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &state.stencilDepthPass);
        return state;
    }
};

// Compares field by field with EXPECT, so one failure names each state that was left changed
// instead of stopping at the first.
void expectSameState(const ClipState& before, const ClipState& after) {
    EXPECT_EQ(after.stencilTest, before.stencilTest);
    EXPECT_EQ(after.scissorTest, before.scissorTest);
    EXPECT_EQ(after.depthWrite, before.depthWrite);
    EXPECT_EQ(after.stencilWriteMask, before.stencilWriteMask);
    EXPECT_EQ(after.stencilFunc, before.stencilFunc);
    EXPECT_EQ(after.stencilRef, before.stencilRef);
    EXPECT_EQ(after.stencilValueMask, before.stencilValueMask);
    EXPECT_EQ(after.stencilFail, before.stencilFail);
    EXPECT_EQ(after.stencilDepthFail, before.stencilDepthFail);
    EXPECT_EQ(after.stencilDepthPass, before.stencilDepthPass);
}

class LayoutClippingTest : public fern_test::RenderTest {
protected:
    // What the test made goes while its GL context is current.
    void TearDown() override {
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        RenderTest::TearDown();
    }

    // One frame of a scene holding the node.
    void show(Node* node) {
        // A new scene for each call keeps nodes of an earlier case out of the picture.
        Scene* scene = Scene::create();
        scene->addChild(node);
        Director* director = Director::getInstance();
        // The first call in a test has no running scene and must start one; later calls replace
        // it. Either way the loop below draws the frame before returning, so pixels and GL state
        // can be read at once.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        director->mainLoop();
    }

    // The clipping state a frame leaves behind when nothing clips.
    ClipState stateAfterPlainFrame() {
        // An ordinary frame changes GL state as well, so the baseline is taken after one with an
        // empty, unclipped layout and not from a fresh context.
        show(Layout::create());
        return ClipState::read();
    }

    static Layout* clippingLayout(Clipping type, const Vec2& position, const Size& size,
                                  const Vec2& anchor = Vec2::ZERO) {
        // With the default anchor the position is the lower left corner. The parent decides where
        // that lies, so a nested layout's position counts from the outer one's corner.
        Layout* layout = Layout::create();
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        layout->setAnchorPoint(anchor);
        layout->setContentSize(size);
        layout->setPosition(position);
        return layout;
    }

    // A colour layer far larger than any layout here, with its corner at (-100, -100) of its parent.
    static LayerColor* flood(const Color4B& color) {
        // It runs from -100 to 300 in its parent. Over a 100 x 100 layout that is 100 beyond the
        // left and bottom edges and 200 beyond the right and top, so a missing clip shows on every
        // side.
        LayerColor* layer = LayerColor::create(color, 400, 400);
        layer->setPosition(Vec2(-100, -100));
        return layer;
    }
};

TEST_F(LayoutClippingTest, ChildrenAreCutAtTheLayoutsEdges) {
    struct Case {
        Clipping type;
        Vec2 anchor;
        Vec2 position;  // puts the rectangle at [50, 150] on both axes
    };
    // Each pair gives the same rectangle: anchor (1, 0.25) at (150, 75) starts at 150 - 100 = 50
    // and 75 - 25 = 50. One set of sample points therefore serves all the cases.
    const Case cases[] = {
        {Clipping::STENCIL, Vec2(0, 0), Vec2(50, 50)},
        {Clipping::SCISSOR, Vec2(0, 0), Vec2(50, 50)},
        {Clipping::STENCIL, Vec2(0.5f, 0.5f), Vec2(100, 100)},
        // The anchor counts once: the box is the layout's own rectangle.
        {Clipping::SCISSOR, Vec2(0.5f, 0.5f), Vec2(100, 100)},
        {Clipping::SCISSOR, Vec2(1, 0.25f), Vec2(150, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.type)) + " anchor " + std::to_string(c.anchor.x));
        // The cases draw in the same place, so red left from the case before could pass for this
        // one's.
        clearSurface();
        const ClipState before = stateAfterPlainFrame();
        Layout* layout = clippingLayout(c.type, c.position, Size(100, 100), c.anchor);
        layout->addChild(flood(Color4B(255, 0, 0, 255)));
        show(layout);

        // Samples lie one pixel inside or outside the edges at 50 and 150. The points (100, 49)
        // and (151, 100) check the middle of an edge, where a wrong corner alone would not show.
        EXPECT_EQ(readPixel(51, 51), kRed);
        EXPECT_EQ(readPixel(149, 149), kRed);
        EXPECT_EQ(readPixel(51, 149), kRed);
        EXPECT_EQ(readPixel(49, 49), kBlack);
        EXPECT_EQ(readPixel(151, 151), kBlack);
        EXPECT_EQ(readPixel(100, 49), kBlack);
        EXPECT_EQ(readPixel(151, 100), kBlack);
        if (c.type == Clipping::SCISSOR) {
            // Only the scissor path is asked for its rectangle, which is in the coordinates of the
            // surface and not of the parent.
            EXPECT_TRUE(layout->getClippingRect().equals(Rect(50, 50, 100, 100)));
        }
        // The counter must return to its idle value; a level left over would shift the stencil
        // layer used by the next layout.
        EXPECT_EQ(LayoutPeek::stencilLayer(), -1);
        expectSameState(before, ClipState::read());
    }
}

// Clipping or not, the layout visits its ordinary children behind it, its own renderers behind it, itself,
// its own renderers in front and its ordinary children in front.
TEST_F(LayoutClippingTest, EveryModeVisitsBothListsAroundTheLayout) {
    struct RecordingLayout : Layout {
        // Logs in place of drawing, without calling the base. The using declaration below keeps
        // the other draw overloads visible, which this override would otherwise hide.
        void draw(fern::Renderer*, const fern::Mat4& transform, uint32_t flags) override {
            log->push_back({"self", flags, transform});
        }
        using Layout::draw;
        // Null until the test sets it, which must happen before the first frame because draw uses
        // it unchecked.
        std::vector<fern_test::DrawRecord>* log = nullptr;
    };
    const char* modes[] = {"none", "stencil", "scissor"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        std::vector<fern_test::DrawRecord> log;
        auto* layout = new RecordingLayout;
        // Created with new and not through create(), so init and autorelease have to be called by
        // hand.
        ASSERT_TRUE(layout->init());
        layout->autorelease();
        layout->log = &log;
        layout->setContentSize(Size(100, 100));
        if (std::string(mode) != "none") {
            layout->setClippingType(std::string(mode) == "stencil" ? Clipping::STENCIL : Clipping::SCISSOR);
            layout->setClippingEnabled(true);
        }
        const auto recording = [&](const char* name) {
            auto* node = new fern_test::RecordingNode(&log, name);
            node->autorelease();
            return node;
        };
        // Children are added out of order on purpose, so the order in the log can come only from
        // their z values and lists, not from insertion.
        layout->addChild(recording("ordinary 1"), 1);
        layout->addProtectedChild(recording("protected 0"), 0);
        layout->addChild(recording("ordinary -1"), -1);
        layout->addProtectedChild(recording("protected -1"), -1);
        show(layout);
        // Negative z values come before the layout and the others after it. The ordinary children
        // enclose the protected ones on both sides: -1, protected -1, self, protected 0, 1.
        EXPECT_EQ(fern_test::drawnNames(log), (std::vector<std::string>{"ordinary -1", "protected -1", "self",
                                                                        "protected 0", "ordinary 1"}));
    }
}

TEST_F(LayoutClippingTest, NestedClippingIntersectsAndEachLevelPutsBackWhatItChanged) {
    // All four pairings are run, because an inner stencil must respect an outer scissor box and
    // the other way round.
    const Clipping kinds[] = {Clipping::STENCIL, Clipping::SCISSOR};
    for (Clipping outerType : kinds) {
        for (Clipping innerType : kinds) {
            SCOPED_TRACE(std::string(nameOf(outerType)) + " around " + nameOf(innerType));
            clearSurface();
            const ClipState before = stateAfterPlainFrame();
            // The outer rectangle runs over [50, 150], the inner one over [100, 200].
            Layout* outer = clippingLayout(outerType, Vec2(50, 50), Size(100, 100));
            // Its position counts from the outer corner: 50 + 50 = 100. Both clips together leave
            // [100, 150] on each axis.
            Layout* inner = clippingLayout(innerType, Vec2(50, 50), Size(100, 100));
            inner->addChild(flood(Color4B(0, 255, 0, 255)));
            outer->addChild(inner, 0);
            // Drawn after the inner layout, it is cut by the outer one only.
            LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 40, 40);
            // Covers 50 - 20 = 30 up to 70 on both axes, so the outer clip leaves [50, 70]. It
            // misses the inner rectangle entirely and would vanish if the inner clip were still
            // active.
            after->setPosition(Vec2(-20, -20));
            outer->addChild(after, 1);
            show(outer);

            EXPECT_EQ(readPixel(101, 101), kGreen);
            EXPECT_EQ(readPixel(149, 149), kGreen);
            // Inside the inner rectangle but beyond the outer edge at 150, so green here would
            // mean that the inner clip replaced the outer one. The point (99, 120) below tests the
            // reverse, inside the outer but short of the inner.
            EXPECT_EQ(readPixel(151, 120), kBlack);
            EXPECT_EQ(readPixel(120, 151), kBlack);
            EXPECT_EQ(readPixel(99, 120), kBlack);
            EXPECT_EQ(readPixel(51, 51), kBlue);
            EXPECT_EQ(readPixel(69, 69), kBlue);
            // The blue layer starts at 30, so only the outer clip keeps this point black. At (71,
            // 71) it is the layer's own end at 70 that does.
            EXPECT_EQ(readPixel(49, 51), kBlack);
            EXPECT_EQ(readPixel(71, 71), kBlack);
            EXPECT_EQ(LayoutPeek::stencilLayer(), -1);
            expectSameState(before, ClipState::read());
        }
    }
}

TEST_F(LayoutClippingTest, AClippingLayoutLeavesItsSiblingsAlone) {
    for (Clipping type : {Clipping::STENCIL, Clipping::SCISSOR}) {
        SCOPED_TRACE(nameOf(type));
        clearSurface();
        Node* root = plainNode();
        Layout* layout = clippingLayout(type, Vec2(50, 50), Size(100, 100));
        layout->addChild(flood(Color4B(255, 0, 0, 255)));
        root->addChild(layout, 0);
        LayerColor* sibling = LayerColor::create(Color4B(0, 0, 255, 255), 60, 60);
        // Covers [200, 260], wholly outside the clipping layout, and is drawn after it. A clip
        // left switched on would erase it.
        sibling->setPosition(Vec2(200, 200));
        root->addChild(sibling, 1);
        show(root);
        EXPECT_EQ(readPixel(100, 100), kRed);
        EXPECT_EQ(readPixel(230, 230), kBlue);
        // The flood reaches this point, but neither the layout's box, which ends at 150, nor the
        // sibling does.
        EXPECT_EQ(readPixel(170, 170), kBlack);
    }
}

TEST_F(LayoutClippingTest, TheScissorBoxIsCutAtTheClippingParent) {
    struct Case {
        const char* name;
        Rect inner;  // position and size inside an outer layout at (50, 50) of 100 x 100
        Rect expected;
    };
    // Each expected box is the inner one moved by 50 and cut to [50, 150]. Past the right edge: x
    // runs from 100 to 200 and is cut at 150, leaving a width of 50. Past the left edge: x runs
    // from 20 to 70 and starts at 50, leaving 20.
    const Case cases[] = {
        {"inside", Rect(10, 20, 30, 40), Rect(60, 70, 30, 40)},
        {"past the right edge", Rect(50, 10, 100, 20), Rect(100, 60, 50, 20)},
        {"past the left edge", Rect(-30, 10, 50, 20), Rect(50, 60, 20, 20)},
        {"below the bottom", Rect(10, -20, 30, 50), Rect(60, 50, 30, 30)},
        {"above the top", Rect(10, 80, 30, 50), Rect(60, 130, 30, 20)},
        {"wholly outside", Rect(150, 150, 30, 30), Rect(200, 200, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* outer = clippingLayout(Clipping::SCISSOR, Vec2(50, 50), Size(100, 100));
        Layout* inner = clippingLayout(Clipping::SCISSOR, c.inner.origin, c.inner.size);
        outer->addChild(inner);
        // The box is worked out while the frame is visited, so it can be read only after this
        // call.
        show(outer);
        const Rect& rect = inner->getClippingRect();
        EXPECT_FLOAT_EQ(rect.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, c.expected.size.height);
        // An empty box has no meaningful corner, so the origin expected for "wholly outside" is
        // not compared.
        if (rect.size.width > 0 && rect.size.height > 0) {
            EXPECT_FLOAT_EQ(rect.origin.x, c.expected.origin.x);
            EXPECT_FLOAT_EQ(rect.origin.y, c.expected.origin.y);
        }
    }
}

TEST_F(LayoutClippingTest, AMovedScissorLayoutClipsWhereItNowIs) {
    Layout* layout = clippingLayout(Clipping::SCISSOR, Vec2(50, 50), Size(100, 100));
    layout->addChild(flood(Color4B(255, 0, 0, 255)));
    show(layout);
    EXPECT_EQ(readPixel(60, 60), kRed);

    // The same layout moves within the running scene, so the box has to be worked out again and
    // not kept from the first frame.
    layout->setPosition(Vec2(150, 150));
    clearSurface();
    Director::getInstance()->mainLoop();
    // The flood moved along and now covers 50 to 450, so this point is black because of the new
    // clip and not for want of paint.
    EXPECT_EQ(readPixel(60, 60), kBlack);
    EXPECT_EQ(readPixel(160, 160), kRed);
    EXPECT_EQ(readPixel(249, 249), kRed);
    EXPECT_EQ(readPixel(251, 249), kBlack);
}

TEST_F(LayoutClippingTest, ColourBackgroundsFillTheLayoutBelowItsChildren) {
    Layout* solid = Layout::create();
    solid->setContentSize(Size(100, 100));
    solid->setPosition(Vec2(20, 20));
    solid->setBackGroundColor(Color3B(255, 0, 0));
    solid->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // Sits at the layout's corner over [20, 30], so green at (25, 25) shows that the child is
    // drawn above the background.
    LayerColor* child = LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);
    solid->addChild(child);

    Layout* gradient = Layout::create();
    gradient->setContentSize(Size(100, 200));
    gradient->setPosition(Vec2(150, 20));
    gradient->setBackGroundColor(Color3B(255, 0, 0), Color3B(0, 0, 255));
    gradient->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);

    Node* root = plainNode();
    root->addChild(solid);
    root->addChild(gradient);
    show(root);

    EXPECT_EQ(readPixel(25, 25), kGreen);
    EXPECT_EQ(readPixel(60, 60), kRed);
    EXPECT_EQ(readPixel(119, 119), kRed);
    // One unit past the layout's edge at 120, so the fill is no larger than the content size.
    EXPECT_EQ(readPixel(121, 60), kBlack);
    // The gradient runs from its start colour at the top to its end colour at the bottom.
    const Pixel top = readPixel(200, 218), bottom = readPixel(200, 21), middle = readPixel(200, 120);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    // Halfway up, (120 - 20) / 200 = 0.5, so red and blue each come to about 127. The margin of 6
    // allows for rounding and for sampling at pixel centres.
    EXPECT_NEAR(middle.r, 127, 6);
    EXPECT_NEAR(middle.b, 127, 6);
    EXPECT_EQ(readPixel(251, 120), kBlack);

    // Back to nothing: the layout draws no background.
    solid->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    gradient->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    clearSurface();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(60, 60), kBlack);
    EXPECT_EQ(readPixel(200, 120), kBlack);
}

// A 90 x 60 picture in cells of 30 x 20: red corners, blue edges, a green centre.
std::string writeFramedPicture(const fern_test::TemporaryFolder& folder) {
    image_fixtures::Bytes rgba;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            // Integer division gives the cell, 0 to 2 each way: x = 65, y = 45 is column 2, row 2,
            // a corner. The pattern is the same upside down, so the tests don't depend on the
            // direction of the rows.
            const int row = y / 20, column = x / 30;
            const bool corner = row != 1 && column != 1;
            const bool centre = row == 1 && column == 1;
            const Pixel p = corner ? kRed : centre ? kGreen : kBlue;
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    }
    const auto png = image_fixtures::encodePng({90, 60, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
    const std::string file = folder.write("framed.png", std::string(png.begin(), png.end()));
    // Sampling without smoothing keeps each cell's exact colour up to its border, even when
    // stretched. It is set on the cached texture before a layout asks for the same file.
    Director::getInstance()->getTextureCache()->addImage(file)->setAliasTexParameters();
    return file;
}

TEST_F(LayoutClippingTest, AnImageBackgroundIsCentredWholeOrNineSliced) {
    fern_test::TemporaryFolder folder;
    // The file lies in the temporary folder, which therefore has to stay in scope while the
    // picture is in use.
    const std::string file = writeFramedPicture(folder);

    // Whole: the picture at its own size in the middle of the layout, above the colour.
    Layout* whole = Layout::create();
    whole->setContentSize(Size(200, 100));
    whole->setPosition(Vec2(50, 50));
    whole->setBackGroundColor(Color3B(255, 255, 255));
    whole->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    whole->setBackGroundImage(file);
    // Nine-sliced: the corners keep their size at the layout's corners, the rest stretches.
    Layout* sliced = Layout::create();
    sliced->setBackGroundImageScale9Enabled(true);
    // The middle cell is the part that stretches, which leaves corners of 30 x 20.
    sliced->setBackGroundImageCapInsets(Rect(30, 20, 30, 20));
    sliced->setContentSize(Size(200, 100));
    sliced->setPosition(Vec2(50, 250));
    sliced->setBackGroundImage(file);

    Node* root = plainNode();
    root->addChild(whole);
    root->addChild(sliced);
    show(root);

    // The layout's centre is (150, 100), so the 90 x 60 picture covers [105, 195] by [70, 130].
    // This is one pixel inside its lower left corner, while x = 104 below already shows the white
    // fill.
    EXPECT_EQ(readPixel(106, 71), kRed);
    EXPECT_EQ(readPixel(150, 100), kGreen);
    EXPECT_EQ(readPixel(150, 72), kBlue);
    EXPECT_EQ(readPixel(194, 129), kRed);
    EXPECT_EQ(readPixel(104, 100), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(52, 52), (Pixel{255, 255, 255, 255}));

    EXPECT_EQ(readPixel(51, 251), kRed);
    // The last pixel of the lower left corner, which covers [50, 80] by [250, 270]; (81, 271) is
    // already the stretched centre.
    EXPECT_EQ(readPixel(79, 269), kRed);
    EXPECT_EQ(readPixel(81, 271), kGreen);
    EXPECT_EQ(readPixel(150, 300), kGreen);
    EXPECT_EQ(readPixel(150, 255), kBlue);
    EXPECT_EQ(readPixel(55, 300), kBlue);
    // The upper right corner starts at 250 - 30 = 220 and 350 - 20 = 330, so (219, 329) below
    // still belongs to the centre.
    EXPECT_EQ(readPixel(221, 331), kRed);
    EXPECT_EQ(readPixel(248, 348), kRed);
    EXPECT_EQ(readPixel(219, 329), kGreen);
    EXPECT_EQ(readPixel(251, 300), kBlack);
    EXPECT_EQ(readPixel(150, 351), kBlack);

    // A new size stretches the slices again; the whole picture stays centred.
    sliced->setContentSize(Size(100, 60));
    whole->setContentSize(Size(100, 100));
    clearSurface();
    Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(51, 251), kRed);
    EXPECT_EQ(readPixel(100, 280), kGreen);
    // The sliced layout now ends at (150, 310), and its upper right corner begins at (120, 290)
    // with its size unchanged.
    EXPECT_EQ(readPixel(148, 308), kRed);
    EXPECT_EQ(readPixel(151, 280), kBlack);
    // The layout's centre has moved to x = 100, so the picture starts at 100 - 45 = 55. Its height
    // range is as before.
    EXPECT_EQ(readPixel(56, 71), kRed);
    EXPECT_EQ(readPixel(100, 100), kGreen);
}

TEST_F(LayoutClippingTest, AnImageBackgroundComesFromASpriteFrameToo) {
    fern_test::TemporaryFolder folder;
    const std::string file = writeFramedPicture(folder);
    fern::Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    // The frame covers the whole texture, so the colours match the file test and only the way of
    // finding the picture differs.
    fern::SpriteFrameCache::getInstance()->addSpriteFrame(
        fern::SpriteFrame::createWithTexture(texture, Rect(0, 0, 90, 60)), "framed-frame");

    Layout* layout = Layout::create();
    layout->setContentSize(Size(180, 120));
    layout->setPosition(Vec2(50, 50));
    layout->setBackGroundImageScale9Enabled(true);
    // The PLIST type makes the string a sprite frame's name and not a file's. Here the cap insets
    // come after the image, the reverse of the file test, and must still take effect.
    layout->setBackGroundImage("framed-frame", Layout::TextureResType::PLIST);
    layout->setBackGroundImageCapInsets(Rect(30, 20, 30, 20));
    show(layout);

    EXPECT_EQ(readPixel(51, 51), kRed);
    EXPECT_EQ(readPixel(140, 110), kGreen);
    EXPECT_EQ(readPixel(140, 52), kBlue);
    // The layout covers [50, 230] by [50, 170], twice the picture each way. The upper right corner
    // still measures 30 x 20 and starts at (200, 150).
    EXPECT_EQ(readPixel(228, 168), kRed);
    EXPECT_EQ(readPixel(231, 110), kBlack);
}

}  // namespace
