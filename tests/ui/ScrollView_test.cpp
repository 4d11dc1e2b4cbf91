// The scroll view: clipping to its rectangle inside an outer scissor, drags, coasting, bouncing back,
// pinches, animated offsets and what its delegate hears.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "support/RectEquality.h"
#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "ui/ScrollView.h"

using fern::Color4B;
using fern::Rect;
using fern::Size;
using fern::Vec2;
using fern::extension::ScrollView;
using fern::extension::ScrollViewDelegate;

namespace {

// The node is autoreleased, so it lives past the next pool clear only if something, usually a
// parent, has retained it by then.
fern::Node* newNode() {
    auto* node = new fern::Node();
    node->autorelease();
    return node;
}

// Keeps what the view reports in the order it arrives, so a test can count the calls of one kind
// or compare the whole sequence, as the pinch tests do with "zoom" followed by "scroll".
class ScrollRecordingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView* view) override {
        calls.push_back("scroll");
        // The offset is read during the call, so each entry is where the content stood when that
        // report was made, not where it ended up later.
        offsets.push_back(view->getContentOffset());
    }
    void scrollViewDidZoom(ScrollView*) override { calls.push_back("zoom"); }

    int count(const std::string& call) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& c : calls) n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<Vec2> offsets;
};

// ---- drawing

// A node that, when the renderer reaches it, notes the scissor box and whether the test is on.
class ScissorProbe : public fern::Node {
public:
    static ScissorProbe* create() {
        auto* probe = new ScissorProbe();
        probe->autorelease();
        return probe;
    }
    // Drawing here only queues the command. The GL state is read when the renderer runs it, in its
    // place among the scissor changes and drawing queued around it; a read in this method itself
    // would come before any of them had taken effect.
    void draw(fern::Renderer* renderer, const fern::Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        _command.func = [this] {
            glGetIntegerv(GL_SCISSOR_BOX, box);
            enabled = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
        };
        renderer->addCommand(&_command);
    }
    using fern::Node::draw;

    // No real scissor box has a negative width or height, so a probe the renderer did not reach
    // fails the box comparisons instead of matching by chance.
    GLint box[4] = {-1, -1, -1, -1};
    bool enabled = false;

private:
    // A member, not a local in draw(), because the renderer is given its address and runs it after
    // draw() has returned.
    fern::CustomCommand _command;
};

class ScrollViewDrawTest : public fern_test::RenderTest {
protected:
    void show(fern::Node* node) {
        auto* scene = fern::Scene::create();
        scene->addChild(node);
        fern::Director::getInstance()->runWithScene(scene);
        // One pass of the main loop draws the scene, so pixels and probes can be read as soon as
        // show() returns.
        fern::Director::getInstance()->mainLoop();
    }

    // A 100 x 100 view at `position` over a layer of `color` reaching 100 points past each of its edges.
    static ScrollView* coveredView(const Vec2& position, const Color4B& color) {
        ScrollView* view = ScrollView::create(Size(100, 100));
        view->setPosition(position);
        // From (-100, -100) the layer spans -100 to 200 on both axes of the container, while the
        // view spans 0 to 100. With the view at (50, 50) that is -50 to 250 in the window against
        // a visible 50 to 150.
        auto* layer = fern::LayerColor::create(color, 300, 300);
        layer->setPosition(Vec2(-100, -100));
        view->addChild(layer);
        return view;
    }

    // What a pixel shows where nothing was drawn, and so the sign that content was clipped away.
    static constexpr Pixel black{0, 0, 0, 255};
    static constexpr Pixel red{255, 0, 0, 255};
    static constexpr Pixel green{0, 255, 0, 255};
};

TEST_F(ScrollViewDrawTest, ClipsTheContainerAtTheViewsEdgesAndSwitchesTheScissorOffAfter) {
    ScrollView* view = coveredView(Vec2(50, 50), Color4B(255, 0, 0, 255));
    auto* probe = ScissorProbe::create();
    view->addChild(probe);
    show(view);

    // The view covers 50 to 150 on both axes. The first two reads lie just inside opposite
    // corners, the other four just outside the left, bottom, right and top edges, where the layer
    // would show if it were not clipped.
    EXPECT_EQ(readPixel(51, 51), red);
    EXPECT_EQ(readPixel(149, 149), red);
    EXPECT_EQ(readPixel(49, 100), black);
    EXPECT_EQ(readPixel(100, 49), black);
    EXPECT_EQ(readPixel(151, 100), black);
    EXPECT_EQ(readPixel(100, 151), black);

    EXPECT_TRUE(probe->enabled);
    // The box is x, y, width and height, so a view of 100 x 100 at (50, 50) gives 50, 50, 100,
    // 100, with one point to a pixel here.
    EXPECT_EQ(std::vector<GLint>(probe->box, probe->box + 4), (std::vector<GLint>{50, 50, 100, 100}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the test was off before the view";
}

TEST_F(ScrollViewDrawTest, WithoutClippingTheContainerDrawsWhole) {
    ScrollView* view = coveredView(Vec2(50, 50), Color4B(255, 0, 0, 255));
    view->setClippingToBounds(false);
    show(view);
    // Both points are outside the view's 50 to 150 but inside the layer's -50 to 250, so they are
    // red only if nothing clips.
    EXPECT_EQ(readPixel(0, 0), red);
    EXPECT_EQ(readPixel(240, 240), red);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// An inner view inside an outer one draws where both overlap; after it, the outer box is back in force.
TEST_F(ScrollViewDrawTest, NestedViewsIntersectAndRestoreTheOuterScissor) {
    ScrollView* outer = ScrollView::create(Size(100, 100));
    outer->setPosition(Vec2(50, 50));
    // In the outer container, whose origin is at (50, 50): the inner rectangle runs from (100, 100) to
    // (200, 200).
    ScrollView* inner = coveredView(Vec2(50, 50), Color4B(0, 255, 0, 255));
    auto* innerProbe = ScissorProbe::create();
    inner->addChild(innerProbe);
    auto* afterProbe = ScissorProbe::create();
    outer->addChild(inner, 0);
    // The higher z order puts this probe after the whole inner view, so it notes the scissor as
    // the inner view leaves it while the outer one is still being drawn.
    outer->addChild(afterProbe, 1);
    show(outer);

    // The outer view shows 50 to 150 and the inner one 100 to 200, so green may appear from 100 to
    // 150 only. The inner layer itself spans 0 to 300, so each black pixel below is due to one of
    // the two boxes.
    EXPECT_EQ(readPixel(101, 101), green);
    EXPECT_EQ(readPixel(149, 149), green);
    EXPECT_EQ(readPixel(151, 151), black) << "inside the inner view, outside the outer";
    EXPECT_EQ(readPixel(99, 120), black) << "inside the outer view, outside the inner";
    EXPECT_EQ(readPixel(175, 175), black);

    // The overlap starts at 100 and is 150 - 100 = 50 wide and high.
    EXPECT_EQ(std::vector<GLint>(innerProbe->box, innerProbe->box + 4),
              (std::vector<GLint>{100, 100, 50, 50}));
    EXPECT_TRUE(afterProbe->enabled);
    EXPECT_EQ(std::vector<GLint>(afterProbe->box, afterProbe->box + 4),
              (std::vector<GLint>{50, 50, 100, 100}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ScrollViewDrawTest, AnInnerViewOutsideTheOuterOneLeavesTheOuterScissorInForce) {
    ScrollView* outer = ScrollView::create(Size(100, 100));
    outer->setPosition(Vec2(50, 50));
    // The inner rectangle runs from (250, 250) to (350, 350), apart from the outer one; its green layer
    // reaches back from (100, 100) to (200, 200).
    ScrollView* inner = ScrollView::create(Size(100, 100));
    inner->setPosition(Vec2(200, 200));
    auto* reaching = fern::LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
    reaching->setPosition(Vec2(-150, -150));
    inner->addChild(reaching);
    // Sits in the inner container to show which box is in force while the inner view's children
    // are drawn.
    auto* innerProbe = ScissorProbe::create();
    inner->addChild(innerProbe);
    outer->addChild(inner);
    auto* backdrop = fern::LayerColor::create(Color4B(255, 0, 0, 255), 100, 100);
    // Drawn before the inner view because of its lower z order, so the green layer lies over it
    // where both are visible.
    outer->addChild(backdrop, -1);
    show(outer);

    // With no overlap there is nothing to intersect, and the inner view's children are drawn under
    // the outer box unchanged.
    EXPECT_EQ(std::vector<GLint>(innerProbe->box, innerProbe->box + 4),
              (std::vector<GLint>{50, 50, 100, 100}));
    EXPECT_EQ(readPixel(120, 120), green) << "the inner view's content inside the outer rectangle";
    EXPECT_EQ(readPixel(80, 80), red);
    // This point is inside the green layer's 100 to 200 but beyond the outer view's edge at 150,
    // so the outer box must still be clipping.
    EXPECT_EQ(readPixel(160, 160), black) << "outside the outer rectangle";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// ---- geometry and children (no drawing)

class ScrollViewTest : public fern_test::WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        // Gives the second finger its own id from the start; the first one uses 0, and the ids are
        // what tells the two apart.
        second.setTouchInfo(1, 0, 0);
    }

    // A view of 200 x 200 at (100, 100) over content of `content`, in the running scene.
    ScrollView* makeView(const Size& content, ScrollView::Direction direction) {
        ScrollView* view = ScrollView::create(Size(200, 200));
        view->setPosition(Vec2(100, 100));
        view->setDirection(direction);
        // Sets the container's size, not the view's: the view itself stays 200 x 200, and the
        // difference between the two decides how far the content can scroll.
        view->setContentSize(content);
        view->setDelegate(&delegate);
        scene->addChild(view);
        return view;
    }

    // The points a finger travels at this view's scale and density before a touch becomes a drag.
    static float dragThreshold() {
        fern::GLView* glView = fern::Director::getInstance()->getOpenGLView();
        const float scale = (glView->getScaleX() + glView->getScaleY()) / 2;
        // Dividing by the view's average scale turns screen pixels into points. At 160 DPI the
        // result is 7 points at scale 1 and 3.5 at scale 2, so tests work from this value instead
        // of fixed distances.
        return 7.0f / 160.0f * static_cast<float>(fern::Device::getDPI()) / scale;
    }

    // A finger from (250, 200) past the threshold and then `distance` further left; where it rests.
    float dragLeft(float distance) {
        // The first move goes one point past the threshold and only starts the drag, so the second
        // moves the content by exactly `distance`. With a threshold of 7, dragLeft(20) goes from
        // 250 to 242 and then to 222. The finger is left down, and the caller must end or cancel
        // the touch at the returned x.
        const float start = 250 - dragThreshold() - 1;
        touch(Code::BEGAN, 250, 200);
        touch(Code::MOVED, start, 200);
        touch(Code::MOVED, start - distance, 200);
        return start - distance;
    }

    // The second finger alone moves.
    void moveSecond(Vec2 to) {
        // Touch positions count y downwards from the top of a screen 960 high, so a GL y of 200 is
        // passed as 760.
        second.setTouchInfo(1, to.x, 960 - to.y);
        fern::EventTouch event;
        event.setEventCode(Code::MOVED);
        // The first finger is left out of the event, so the view has to pair this move with the
        // position it already knows for that finger.
        event.setTouches({&second});
        dispatcher->dispatchEvent(&event);
    }

    // Both fingers in one event, each at its GL position.
    void touchBoth(Code code, Vec2 a, Vec2 b) {
        finger.setTouchInfo(0, a.x, 960 - a.y);
        second.setTouchInfo(1, b.x, 960 - b.y);
        fern::EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger, &second});
        dispatcher->dispatchEvent(&event);
    }

    // Advances the scheduler by a fixed sixtieth of a second without drawing, so coasting and
    // animations take the same steps on every run, whatever the real time.
    void frame() { director->getScheduler()->update(1.0f / 60); }
    // Frames until `done` holds, at most `limit`; the number run.
    template <class Done>
    int framesUntil(Done done, int limit = 600) {
        int n = 0;
        // The condition is tested before each frame, so 0 comes back if it already holds. Running
        // into the limit is not an error here; callers check the count or the final offset
        // afterwards.
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    // Owned by the fixture; makeView() hands the view only its address.
    ScrollRecordingDelegate delegate;
    fern::Touch second;
};

TEST_F(ScrollViewTest, CreatedWithItsDefaults) {
    ScrollView* view = ScrollView::create(Size(300, 150));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewSize(), Size(300, 150));
    // The qualified call is needed because the view's own getContentSize() answers with the
    // container's size.
    EXPECT_EQ(view->Node::getContentSize(), Size(300, 150)) << "the view's own size";
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_EQ(view->getDelegate(), nullptr);
    ASSERT_NE(view->getContainer(), nullptr);
    EXPECT_EQ(view->getContainer()->getParent(), view);
    EXPECT_EQ(view->getContainer()->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(view->getContainer()->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);

    auto* plain = fern_test::createWidget<ScrollView>();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getViewSize(), Size(200, 200));

    auto* given = newNode();
    ScrollView* withContainer = ScrollView::create(Size(100, 100), given);
    EXPECT_EQ(withContainer->getContainer(), given);
    EXPECT_EQ(given->getParent(), withContainer);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerAndComeOutOfIt) {
    ScrollView* view = makeView(Size(400, 400), ScrollView::Direction::BOTH);
    auto* a = newNode();
    auto* b = newNode();
    view->addChild(a);
    view->addChild(b, 3, "b");
    EXPECT_EQ(a->getParent(), view->getContainer());
    EXPECT_EQ(b->getParent(), view->getContainer());
    EXPECT_EQ(b->getName(), "b");
    EXPECT_EQ(view->getChildrenCount(), 1u) << "only the container";
    // Called on the view but carried out in the container, where only b is then left.
    view->removeChild(a);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(view->getContentSize(), Size(400, 400)) << "the container's size";
}

// Removing every child takes the container out of the view as well; the view keeps it alive and usable.
TEST_F(ScrollViewTest, RemovingAllChildrenKeepsTheContainerAlive) {
    struct Container : fern::Node {
        bool* destroyed = nullptr;
        // Writes through the pointer without a check, so `destroyed` must be set before the
        // container can go away.
        ~Container() override { *destroyed = true; }
    };
    bool destroyed = false;
    auto* container = new Container();
    container->destroyed = &destroyed;
    ScrollView* view = ScrollView::create(Size(200, 200), container);
    // Gives up the reference from `new`, so from here the container lives only as long as the view
    // holds on to it.
    container->release();  // the view's now
    view->setContentSize(Size(400, 400));
    view->addChild(newNode());

    view->removeAllChildren();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(view->getChildrenCount(), 0u);
    EXPECT_EQ(container->getChildrenCount(), 0u);
    // The container has no parent now, yet offset and size still go through it, so the view must
    // keep its own reference besides the one that came with being its parent.
    view->setContentOffset(Vec2(-20, -30));
    EXPECT_EQ(view->getContentOffset(), Vec2(-20, -30));
    EXPECT_EQ(view->getContentSize(), Size(400, 400));

    // The extra reference carries the view through the pool clear, which drops the autoreleased
    // one. The release after it is then the last, and destroys the view and with it the container.
    view->retain();
    pool.clear();
    view->release();
    EXPECT_TRUE(destroyed) << "and lets it go with itself";
}

TEST_F(ScrollViewTest, LimitsFollowTheContainersAnchorSizeAndScale) {
    ScrollView* view = makeView(Size(600, 300), ScrollView::Direction::BOTH);
    // The lower limit is the view's size minus the content's: 200 - 600 = -400 across and 200 -
    // 300 = -100 up.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-400, -100));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));

    fern::Node* container = view->getContainer();
    // Changed on the container directly, without telling the view, so the limits have to be worked
    // out from its current state at each call.
    container->setAnchorPoint(Vec2(0.5f, 0.5f));
    container->setScale(2);
    // Scaled 1200 x 600, half of it on each side of the anchor.
    EXPECT_EQ(view->minContainerOffset(), Vec2(200 - 600, 200 - 300));
    // The upper limit is the anchor's share of the scaled size: 0.5 x 1200 = 600 and 0.5 x 600 =
    // 300.
    EXPECT_EQ(view->maxContainerOffset(), Vec2(600, 300));
    container->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0)) << "an ignored anchor counts as (0, 0)";
}

TEST_F(ScrollViewTest, OnlyAViewThatDoesNotBounceClampsItsOffset) {
    ScrollView* view = makeView(Size(600, 300), ScrollView::Direction::BOTH);
    // Both values are outside the limits of -400 to 0 across and -100 to 0 up, but a view that
    // bounces takes them as they are.
    view->setContentOffset(Vec2(50, -500));
    EXPECT_EQ(view->getContentOffset(), Vec2(50, -500));
    view->setBounceable(false);
    view->setContentOffset(Vec2(50, -500));
    // Each axis is clamped by itself: 50 comes down to 0 and -500 up to -100.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
    view->setContentOffset(Vec2(-900, 20));
    EXPECT_EQ(view->getContentOffset(), Vec2(-400, 0));
    // One report for each of the three offsets set, clamped or not.
    EXPECT_EQ(delegate.count("scroll"), 3);
}

TEST_F(ScrollViewTest, RelocationBringsTheContainerBackAndPutsSmallContentTopLeft) {
    struct Case {
        Size content;
        Vec2 from;
        Vec2 to;
    };
    const Case cases[] = {
        {{600, 300}, {40, 30}, {0, 0}},            // past the upper limits
        {{600, 300}, {-450, -150}, {-400, -100}},  // past the lower limits
        {{600, 300}, {-120, -50}, {-120, -50}},    // inside: stays
        {{100, 50}, {30, -20}, {0, 150}},          // smaller than the view: its top left at the view's
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(c.content, ScrollView::Direction::BOTH);
        view->setContentOffset(c.from);
        // Without animation the new offset is there at once. For the 100 x 50 content it is (0,
        // 200 - 50) = (0, 150), which puts the content's top at the view's top.
        view->relocateContainer(false);
        EXPECT_EQ(view->getContentOffset(), c.to) << c.from.x << ", " << c.from.y;
    }
}

TEST_F(ScrollViewTest, ViewRectIsInWorldCoordinatesAndPositiveUnderMirroring) {
    auto* parent = newNode();
    parent->setPosition(Vec2(10, 20));
    parent->setScale(2);
    scene->addChild(parent);
    ScrollView* view = ScrollView::create(Size(100, 50));
    view->setPosition(Vec2(5, 5));
    parent->addChild(view);
    // The parent doubles the view's position and size and then shifts it: 5 x 2 + 10 = 20, 5 x 2 +
    // 20 = 30, and 100 x 50 becomes 200 x 100.
    EXPECT_EQ(view->getViewRect(), Rect(20, 30, 200, 100));

    // Mirrored about its centre, its (0, 0) is now at its right edge; the rectangle still starts at the left.
    view->setScaleX(-1);
    // Mirroring swaps the left and right edges, at 20 and 220, so the view's own origin lands on
    // 220 and the rectangle has to start 200 to the left of it.
    const Vec2 origin = view->convertToWorldSpace(Vec2::ZERO);
    EXPECT_EQ(origin, Vec2(220, 30));
    EXPECT_EQ(view->getViewRect(), Rect(origin.x - 200, 30, 200, 100));
}

// ---- touches through the dispatcher

TEST_F(ScrollViewTest, AHorizontalDragStartsPastTheThresholdAndThenMovesTheContent) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    const float threshold = dragThreshold();

    touch(Code::BEGAN, 250, 200);
    // Dragging means a finger is held, from first contact; isTouchMoved() turns true only once the
    // threshold is crossed.
    EXPECT_TRUE(view->isDragging());
    touch(Code::MOVED, 250 - threshold * 0.5f, 200);
    EXPECT_FALSE(view->isTouchMoved()) << "under the threshold";
    // Counted from first contact: this one crosses it, without moving the content.
    touch(Code::MOVED, 250 - threshold * 1.2f, 240);
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    // From here on the content follows, horizontally only.
    touch(Code::MOVED, 250 - threshold * 1.2f - 10, 300);
    // Measured from the point where the threshold was crossed, not from first contact, so the
    // content does not jump by the threshold when the drag starts.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -10);
    EXPECT_EQ(view->getContentOffset().y, 0);
    touch(Code::MOVED, 250 - threshold * 1.2f - 40, 300);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -40);
    EXPECT_GE(delegate.count("scroll"), 3);
}

TEST_F(ScrollViewTest, AVerticalFingerMotionLeavesAHorizontalViewStill) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    touch(Code::BEGAN, 250, 200);
    // The finger's x stays at 250. Only the distance along the view's own direction counts, so no
    // vertical travel, however long, starts a drag here.
    touch(Code::MOVED, 250, 150);
    touch(Code::MOVED, 250, 120);
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    touch(Code::ENDED, 250, 120);
    EXPECT_FALSE(view->isDragging());
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(ScrollViewTest, AfterReleaseTheContentCoastsSlowerEachFrameAndComesToRestInside) {
    // Content this wide puts the lower limit at 200 - 2000 = -1800. Steps shrinking from 20 by a
    // factor of 0.95 add up to less than 400, so the coast dies out by itself without meeting the
    // limit.
    ScrollView* view = makeView(Size(2000, 200), ScrollView::Direction::HORIZONTAL);
    touch(Code::ENDED, dragLeft(20), 200);
    const float released = view->getContentOffset().x;
    ASSERT_FLOAT_EQ(released, -20);

    delegate.calls.clear();
    std::vector<float> steps;
    float last = released;
    for (int i = 0; i < 120; ++i) {
        frame();
        const float x = view->getContentOffset().x;
        // The first frame after the release only arms the step.
        if (!steps.empty() || x != last) steps.push_back(last - x);
        last = x;
    }
    ASSERT_GT(steps.size(), 3u);
    // The last finger move was 20 points, and the coast begins with that same step; the next is 20
    // x 0.95 = 19.
    EXPECT_FLOAT_EQ(steps[0], 20);
    EXPECT_FLOAT_EQ(steps[1], 20 * 0.95f);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]);
    EXPECT_EQ(steps.back(), 0) << "at rest";
    EXPECT_GE(delegate.count("scroll"), 10) << "every coasting frame";
    EXPECT_LT(view->getContentOffset().x, -100);
    EXPECT_GE(view->getContentOffset().x, view->minContainerOffset().x);
}

TEST_F(ScrollViewTest, ADragPastTheLimitResistsAndBouncesBackInside) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    const float start = 200 + dragThreshold() + 1;
    touch(Code::BEGAN, 200, 200);
    touch(Code::MOVED, start, 200);
    // At the upper limit the first step is whole; beyond it the container follows 0.35 of the finger.
    touch(Code::MOVED, start + 20, 200);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 20);
    touch(Code::MOVED, start + 40, 200);
    // The 20 points already gained plus 20 x 0.35 = 7.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 27);
    touch(Code::ENDED, start + 40, 200);

    // The offset has to reach exactly 0, not just come near it, or the count runs up to the limit
    // of 600 and fails the check below.
    const int frames = framesUntil([&] { return view->getContentOffset().x == 0; });
    EXPECT_LT(frames, 60);
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    // Nothing more moves it once it is back.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    EXPECT_EQ(delegate.offsets.back(), Vec2::ZERO);
}

TEST_F(ScrollViewTest, SmallContentSettlesTopLeftAfterADrag) {
    ScrollView* view = makeView(Size(100, 50), ScrollView::Direction::BOTH);
    // One point over the threshold on each axis, so the first move is enough to start the drag
    // whichever way the distance is measured.
    const float step = dragThreshold() + 1;
    touch(Code::BEGAN, 200, 200);
    touch(Code::MOVED, 200 + step, 200 - step);
    touch(Code::MOVED, 200 + step + 5, 200 - step - 5);
    touch(Code::ENDED, 200 + step + 5, 200 - step - 5);
    // The resting place is above the view's origin because 50 points of content in a view of 200
    // leave 150 below it.
    framesUntil([&] { return view->getContentOffset() == Vec2(0, 150); }, 120);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 150));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrUnderAHiddenParentAreRefused) {
    auto* parent = newNode();
    scene->addChild(parent);
    ScrollView* view = ScrollView::create(Size(200, 200));
    view->setPosition(Vec2(100, 100));
    parent->addChild(view);

    // One point left of the view's edge at 100.
    touch(Code::BEGAN, 99, 150);
    EXPECT_FALSE(view->isDragging());
    touch(Code::ENDED, 99, 150);
    // The view's top right corner, 100 + 200 on both axes.
    touch(Code::BEGAN, 300, 300);
    EXPECT_TRUE(view->isDragging()) << "the edge counts as inside";
    touch(Code::ENDED, 300, 300);

    parent->setVisible(false);
    EXPECT_FALSE(view->hasVisibleParents());
    // Calls the handler directly, so the refusal shows in its return value; with a null event
    // passed, it must not need one on this path.
    EXPECT_FALSE(view->onTouchBegan(&finger, nullptr));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, SwitchingTouchOffForgetsTheTouchesAndHearsNoMore) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    touch(Code::BEGAN, 200, 200);
    ASSERT_TRUE(view->isDragging());
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    // The rest of a touch that began while the view was listening, followed by a new one that
    // starts while it is not; neither may reach it.
    touch(Code::MOVED, 100, 200);
    touch(Code::ENDED, 100, 200);
    touch(Code::BEGAN, 200, 200);
    EXPECT_FALSE(view->isDragging());
    touch(Code::ENDED, 200, 200);
    view->setTouchEnabled(true);
    touch(Code::BEGAN, 200, 200);
    EXPECT_TRUE(view->isDragging());
}

TEST_F(ScrollViewTest, ACancelledDragDoesNotCoast) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    // The drag runs before the cancel is sent, since arguments are evaluated first. An ENDED here
    // would let the content coast on from -30, and since -30 is within the limits, no bounce moves
    // it either.
    touch(Code::CANCELLED, dragLeft(30), 200);
    EXPECT_FALSE(view->isDragging());
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -30);
}

TEST_F(ScrollViewTest, APinchZoomsAboutTheFingersMidpointWithinTheLimits) {
    ScrollView* view = makeView(Size(400, 400), ScrollView::Direction::BOTH);
    view->setMinScale(0.5f);
    view->setMaxScale(2);
    touchBoth(Code::BEGAN, Vec2(150, 200), Vec2(250, 200));
    EXPECT_FALSE(view->isDragging()) << "two fingers pinch";
    // The fingers go from 100 to 200 points apart, which doubles the scale.
    moveSecond(Vec2(350, 200));
    // The fingers began around (200, 200), which is (100, 100) in a container whose origin is at
    // (100, 100). That content point has to be found at the same place after the zoom.
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    // The point under the midpoint stays under it.
    const Vec2 under = view->getContainer()->convertToWorldSpace(Vec2(100, 100));
    EXPECT_NEAR(under.x, 200, 1e-3);
    EXPECT_NEAR(under.y, 200, 1e-3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"zoom", "scroll"}));

    // Spread further: clamped at the maximum.
    moveSecond(Vec2(450, 200));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    touchBoth(Code::ENDED, Vec2(150, 200), Vec2(450, 200));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(ScrollViewTest, APinchWithFixedZoomLimitsOnlyTellsTheDelegate) {
    ScrollView* view = makeView(Size(400, 400), ScrollView::Direction::BOTH);
    touchBoth(Code::BEGAN, Vec2(150, 200), Vec2(250, 200));
    // The distance grows from 100 to 140, but no zoom range was set on this view, so scale and
    // offset stay as they are while both reports still arrive.
    moveSecond(Vec2(290, 200));
    EXPECT_EQ(view->getZoomScale(), 1);
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"zoom", "scroll"}));
}

TEST_F(ScrollViewTest, AThirdFingerIsClaimedAndIgnored) {
    ScrollView* view = makeView(Size(400, 400), ScrollView::Direction::BOTH);
    touchBoth(Code::BEGAN, Vec2(150, 200), Vec2(250, 200));
    fern::Touch third;
    third.setTouchInfo(2, 200, 960 - 250);
    fern::EventTouch event;
    event.setEventCode(Code::BEGAN);
    event.setTouches({&third});
    dispatcher->dispatchEvent(&event);
    third.setTouchInfo(2, 100, 960 - 100);
    // The event keeps a pointer to the touch, so the new position goes along without setting the
    // touches again.
    event.setEventCode(Code::MOVED);
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(view->getZoomScale(), 1);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(ScrollViewTest, ZoomScaleFromCodeCentresOnTheView) {
    ScrollView* view = makeView(Size(400, 400), ScrollView::Direction::BOTH);
    view->setMaxScale(3);
    // Sets the scale the way a running tween would, through its key, and must give the same
    // centred zoom as any other change of scale.
    view->updateTweenAction(2, "zoomScale");
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    // The view's centre, (200, 200) in world coordinates, stays over the same content point.
    const Vec2 under = view->getContainer()->convertToWorldSpace(Vec2(100, 100));
    EXPECT_NEAR(under.x, 200, 1e-3);
    EXPECT_NEAR(under.y, 200, 1e-3);
    delegate.calls.clear();
    view->setZoomScale(2);
    EXPECT_TRUE(delegate.calls.empty()) << "an unchanged scale is nothing";
}

TEST_F(ScrollViewTest, AnAnimatedOffsetReportsEveryFrameAndOnceAtTheEnd) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    view->setContentOffset(Vec2(-300, 0), true);
    EXPECT_EQ(view->getContentOffset(), Vec2::ZERO) << "it moves over the next frames";
    framesUntil([&] { return view->getContentOffset() == Vec2(-300, 0); }, 60);
    // A few frames more, so that the report at the end of the move is counted as well.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, 0));
    // 0.15 s at 60 frames a second, then the end.
    EXPECT_GE(delegate.count("scroll"), 9);
    EXPECT_LE(delegate.count("scroll"), 12);
    const size_t heard = delegate.calls.size();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(delegate.calls.size(), heard) << "nothing while idle";
}

TEST_F(ScrollViewTest, ADragDuringAnAnimatedOffsetEndsItsPerFrameReports) {
    ScrollView* view = makeView(Size(600, 200), ScrollView::Direction::HORIZONTAL);
    view->setContentOffset(Vec2(-300, 0), true);
    frame();
    touch(Code::BEGAN, 200, 200);
    // A last per-frame report may still come in this frame, so the calls are cleared only after
    // it.
    frame();
    delegate.calls.clear();
    frame();
    frame();
    EXPECT_TRUE(delegate.calls.empty()) << "the per-frame report stopped; the move itself goes on";
    framesUntil([&] { return view->getContentOffset() == Vec2(-300, 0); }, 60);
    // The finger is still down here, so holding the view stops the reports on the way but neither
    // the move nor its final report.
    EXPECT_EQ(delegate.count("scroll"), 1) << "the end is still reported";
    touch(Code::ENDED, 200, 200);
}

}  // namespace
