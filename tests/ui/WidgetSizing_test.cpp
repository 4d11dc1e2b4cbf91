// Custom against natural size, percent sizes and positions against the parent, boundaries, layout hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "WidgetTestKit.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

using fern::Node;
using fern::Rect;
using fern::Size;
using fern::Vec2;
using fern::ui::Helper;
using fern::ui::LayoutComponent;
using fern::ui::Widget;
using fern_test::ProbeWidget;

namespace {

using Type = Widget::TouchEventType;

::testing::AssertionResult SameSize(const Size& actual, const Size& expected) {
    if (actual.equals(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.width << ", " << actual.height << ") instead of ("
                                         << expected.width << ", " << expected.height << ")";
}

::testing::AssertionResult SameVec(const Vec2& actual, const Vec2& expected) {
    // An absolute tolerance per axis, strict and the same for points and percents. It absorbs
    // rounding in quotients such as 50 / 960 = 0.0520833, yet for a percent it is coarse: two
    // percents less than 0.0001 apart count as equal. A NaN fails the comparison and is reported
    // as a mismatch.
    if (std::fabs(actual.x - expected.x) < 1e-4f && std::fabs(actual.y - expected.y) < 1e-4f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") instead of ("
                                         << expected.x << ", " << expected.y << ")";
}

// An autoreleased node that is not a widget.
Node* emptyNode() {
    // The new node starts with one reference, which autorelease hands to the pool. A caller that
    // adds the node to a parent needs no release of its own; an unparented node lives until the
    // pool is cleared.
    auto* node = new Node();
    node->autorelease();
    return node;
}

class WidgetSizingTest : public fern_test::WidgetSceneTest {};

TEST_F(WidgetSizingTest, TheContentSizeFollowsTheRendererOrTheCustomSize) {
    // A renderer of 40 x 20; every case asks for 100 x 50 after its steps.
    struct Case {
        const char* name;
        bool ignoreSize;
        // The size the widget should report after being asked for 100 x 50.
        Size content;
    };
    const Case cases[] = {
        {"size ignored", true, Size(40, 20)},
        {"custom size", false, Size(100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWidget* widget = ProbeWidget::create();
        // Set before the flag and the request, so that the ignoring case has 40 x 20 to take
        // instead of its own content size.
        widget->setRendererSize(Size(40, 20));
        widget->ignoreContentAdaptWithSize(c.ignoreSize);
        widget->setContentSize(Size(100, 50));
        EXPECT_TRUE(SameSize(widget->getContentSize(), c.content));
        EXPECT_TRUE(SameSize(widget->getSize(), c.content));
        // The request is remembered in both cases, even where the content size shows the
        // renderer's 40 x 20. That is what lets the flag be switched later without asking again.
        EXPECT_TRUE(SameSize(widget->customSize(), Size(100, 50)));
        // A new natural size is taken only while the size is ignored.
        widget->setRendererSize(Size(60, 30));
        // This seam forwards to the protected updateContentSizeWithTextureSize. The renderer size
        // was changed first, so the renderer and the argument agree on 60 x 30.
        widget->updateWithTextureSize(Size(60, 30));
        EXPECT_TRUE(SameSize(widget->getContentSize(), c.ignoreSize ? Size(60, 30) : Size(100, 50)));
    }

    // Switching the flag applies the other size; the custom size is still the one asked for.
    ProbeWidget* widget = ProbeWidget::create();
    widget->setRendererSize(Size(40, 20));
    widget->setSize(Size(100, 50));
    // No size is asked for from here on. Both results come from the flag alone: first the
    // remembered 100 x 50, then the renderer's 40 x 20.
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(SameSize(widget->getContentSize(), Size(100, 50)));
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(SameSize(widget->getContentSize(), Size(40, 20)));

    // A plain widget's renderer is the widget itself: whatever it is given it keeps.
    Widget* plain = Widget::create();
    plain->setContentSize(Size(70, 30));
    EXPECT_TRUE(SameSize(plain->getContentSize(), Size(70, 30)));
    EXPECT_EQ(plain->getVirtualRenderer(), plain);
}

TEST_F(WidgetSizingTest, TheSameSizeTwiceChangesTheSizeOnce) {
    ProbeWidget* widget = ProbeWidget::create();
    // The counter goes up with each onSizeChanged call, and making the widget may already have
    // caused some, so counting starts here.
    widget->sizeChanges = 0;
    widget->setContentSize(Size(100, 50));
    // Neighbouring floats near 100 lie about 0.0000076 apart, so this literal rounds to exactly
    // 100 and the request repeats the one before.
    widget->setContentSize(Size(100.0000001f, 50));
    EXPECT_EQ(widget->sizeChanges, 1);
    // One unit on one axis is enough to count as a new size.
    widget->setContentSize(Size(100, 51));
    EXPECT_EQ(widget->sizeChanges, 2);
}

TEST_F(WidgetSizingTest, AnIgnoredSizeKeepsTheWidgetWhereItsRendererIs) {
    // Asked for 100 x 50 while its renderer is 40 x 20: it is drawn and touched as 40 x 20 around its
    // position.
    ProbeWidget* widget = ProbeWidget::create();
    widget->setRendererSize(Size(40, 20));
    widget->setContentSize(Size(100, 50));
    widget->setPosition(Vec2(200, 200));
    widget->setTouchEnabled(true);
    std::vector<Type> events;
    widget->addTouchEventListener([&](fern::Ref*, Type type) { events.push_back(type); });
    scene->addChild(widget);

    // The anchor in points is taken from the size in use: half of 40 x 20 is (20, 10), where the
    // requested 100 x 50 would give (50, 25).
    EXPECT_TRUE(SameVec(widget->getAnchorPointInPoints(), Vec2(20, 10)));
    // The local origin is the lower left corner: 200 - 20 = 180 and 200 - 10 = 190. The top edge
    // below is then 190 + 20 = 210.
    Vec2 origin = widget->convertToWorldSpace(Vec2::ZERO);
    EXPECT_TRUE(SameVec(origin, Vec2(180, 190)));
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 180);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 210);

    struct Probe {
        Vec2 point;
        bool claimed;
    };
    // The widget covers x 180..220 and y 190..210. The claimed points lie 2 inside opposite
    // corners. The refused ones all lie within x 150..250 and y 175..225, so they would be claimed
    // if the hit test used the requested 100 x 50.
    const Probe probes[] = {{{182, 192}, true},  {{218, 208}, true},  {{178, 200}, false},
                            {{222, 200}, false}, {{200, 212}, false}, {{160, 185}, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.point.x << ", " << p.point.y);
        events.clear();
        touch(Code::BEGAN, p.point.x, p.point.y);
        // Ends the touch even when it was refused, so that the next probe starts with no touch
        // under way.
        touch(Code::ENDED, p.point.x, p.point.y);
        EXPECT_EQ(!events.empty(), p.claimed);
    }
}

TEST_F(WidgetSizingTest, PercentsAreKeptAgainstTheParentWhileRunning) {
    // A 100 x 50 widget at (320, 480), then moved to (160, 240) and asked for 64 x 96, under each parent.
    struct Case {
        const char* name;
        bool widgetParent;
        Size parentSize;
        Vec2 enterPercent;  // position percent once entered
        Vec2 sizePercent;   // after the new size
        Vec2 movedPercent;  // after the move
    };
    // At first 320 / 640 and 480 / 960 give 0.5. The new size gives 64 / 640 = 96 / 960 = 0.1, and
    // the move gives 160 / 640 = 240 / 960 = 0.25, but under a plain parent the position percent
    // stays at 0.5. A parent without width zeroes both axes of the position percent, while the
    // size percent loses only x and keeps 96 / 960.
    const Case cases[] = {
        {"widget parent", true, Size(640, 960), Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f), Vec2(0.25f, 0.25f)},
        {"plain parent", false, Size(640, 960), Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f), Vec2(0.5f, 0.5f)},
        {"widget parent without width", true, Size(0, 960), Vec2(0, 0), Vec2(0, 0.1f), Vec2(0, 0)},
        {"plain parent without width", false, Size(0, 960), Vec2(0, 0), Vec2(0, 0.1f), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Node* parent = c.widgetParent ? static_cast<Node*>(fern::ui::Layout::create()) : emptyNode();
        parent->setContentSize(c.parentSize);
        scene->addChild(parent);
        ProbeWidget* widget = ProbeWidget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 50));
        widget->setPosition(Vec2(320, 480));
        EXPECT_TRUE(SameVec(widget->sizePercent(), Vec2::ZERO)) << "not running: no bookkeeping";

        // The parent is already in the running scene, so adding the widget makes it enter at once,
        // and its percents are worked out from the size and position set before.
        parent->addChild(widget);
        EXPECT_TRUE(SameVec(widget->positionPercent(), c.enterPercent));
        // Before the new size the widget is still 100 x 50, so its percent is about (0.156,
        // 0.052), with x zero when there is no width to divide by.
        const Vec2 enteredSize =
            c.parentSize.width > 0 ? Vec2(100.0f / 640, 50.0f / 960) : Vec2(0, 50.0f / 960);
        EXPECT_TRUE(SameVec(widget->sizePercent(), enteredSize));

        widget->setContentSize(Size(64, 96));
        EXPECT_TRUE(SameVec(widget->sizePercent(), c.sizePercent));
        widget->setPosition(Vec2(160, 240));
        EXPECT_TRUE(SameVec(widget->positionPercent(), c.movedPercent));
        // The position is the one asked for whatever the percent says: the 0.5 kept under a plain
        // parent does not pull the widget back to 320.
        EXPECT_TRUE(SameVec(widget->getPosition(), Vec2(160, 240)));
    }
}

TEST_F(WidgetSizingTest, ASizePercentSizesTheWidgetOnceItRuns) {
    // content is what the widget shows and custom what it remembers. The percent gives 400 * 0.5 =
    // 200 and 300 * 0.25 = 75; with the size ignored that reaches the custom size, while the
    // renderer's size is shown.
    struct Case {
        const char* name;
        bool running;
        bool ignoreSize;
        Size content;
        Size custom;
    };
    // Parent 400 x 300, percent (0.5, 0.25), renderer 40 x 20, custom size 10 x 10 before.
    const Case cases[] = {
        {"running", true, false, Size(200, 75), Size(200, 75)},
        {"running, size ignored", true, true, Size(40, 20), Size(200, 75)},
        {"not running", false, false, Size(10, 10), Size(10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Node* parent = emptyNode();
        parent->setContentSize(Size(400, 300));
        // Left out of the scene, the parent does not run, and neither does the widget added to it.
        if (c.running) scene->addChild(parent);
        ProbeWidget* widget = ProbeWidget::create();
        widget->setRendererSize(Size(40, 20));
        // The custom size is in use while 10 x 10 is set, so the cases start from the same
        // remembered size before the flag under test is applied.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(10, 10));
        widget->ignoreContentAdaptWithSize(c.ignoreSize);
        parent->addChild(widget);

        widget->setSizePercent(Vec2(0.5f, 0.25f));
        EXPECT_TRUE(SameSize(widget->getContentSize(), c.content));
        EXPECT_TRUE(SameSize(widget->customSize(), c.custom));
        // The percent is stored in all three cases, even where both sizes are still 10 x 10
        // because nothing runs.
        EXPECT_TRUE(SameVec(widget->sizePercent(), Vec2(0.5f, 0.25f)));
    }
}

TEST_F(WidgetSizingTest, ChildrenFollowTheirParentWidgetsNewSize) {
    // Each child is set up under a 400 x 200 parent, which then becomes 800 x 100.
    struct Case {
        const char* name;
        Widget::SizeType sizeType;
        Widget::PositionType positionType;
        Size size;      // after the change
        Vec2 position;  // after the change
        Vec2 sizePercent;
        Vec2 positionPercent;
    };
    // An absolute value stays and its percent is worked out anew: 100 / 800 = 0.125 and 50 / 100 =
    // 0.5. A percent value keeps its 0.25 and the points follow: 0.25 * 800 = 200 and 0.25 * 100 =
    // 25.
    const Case cases[] = {
        {"absolute", Widget::SizeType::ABSOLUTE, Widget::PositionType::ABSOLUTE, Size(100, 50), Vec2(100, 50),
         Vec2(0.125f, 0.5f), Vec2(0.125f, 0.5f)},
        {"percent size", Widget::SizeType::PERCENT, Widget::PositionType::ABSOLUTE, Size(200, 25),
         Vec2(100, 50), Vec2(0.25f, 0.25f), Vec2(0.125f, 0.5f)},
        {"percent position", Widget::SizeType::ABSOLUTE, Widget::PositionType::PERCENT, Size(100, 50),
         Vec2(200, 25), Vec2(0.125f, 0.5f), Vec2(0.25f, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // A Layout and not a plain node, because under a plain parent the later setPosition would
        // leave the position percent as it was on entering.
        fern::ui::Layout* parent = fern::ui::Layout::create();
        parent->setContentSize(Size(400, 200));
        scene->addChild(parent);
        ProbeWidget* child = ProbeWidget::create();
        child->ignoreContentAdaptWithSize(false);
        parent->addChild(child);
        child->setContentSize(Size(100, 50));  // size percent (0.25, 0.25)
        child->setPosition(Vec2(100, 50));     // position percent (0.25, 0.25)
        // The two type seams just write the fields, so nothing moves yet and both percents are
        // still 0.25 when the parent changes.
        child->setSizeType(c.sizeType);
        child->setPositionType(c.positionType);

        parent->setContentSize(Size(800, 100));
        EXPECT_TRUE(SameSize(child->getContentSize(), c.size));
        EXPECT_TRUE(SameVec(child->getPosition(), c.position));
        EXPECT_TRUE(SameVec(child->sizePercent(), c.sizePercent));
        EXPECT_TRUE(SameVec(child->positionPercent(), c.positionPercent));
    }
}

TEST_F(WidgetSizingTest, BoundariesAreTheEdgesInTheParentsCoordinates) {
    Widget* widget = Widget::create();
    widget->setContentSize(Size(100, 50));
    // The anchor lies 0.25 * 100 = 25 from the left edge and 0.8 * 50 = 40 above the bottom, so
    // left is 200 - 25 = 175 and bottom 100 - 40 = 60. Right and top add the full size: 275 and
    // 110.
    widget->setAnchorPoint(Vec2(0.25f, 0.8f));
    widget->setPosition(Vec2(200, 100));
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 175);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 275);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 60);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 110);
}

TEST(Helper, CapInsetsThatDoNotFitCollapse) {
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    };
    // Each axis is handled by itself. An inset longer than the texture moves to half the texture's
    // length and shrinks to 1, or to 0 when the texture has no positive length: width 100 on 50
    // gives x 25 and width 1, on -4 it gives x -2 and width 0. Only lengths are compared, so the
    // last case stays although 40 + 20 passes 50.
    const Case cases[] = {
        {Rect(10, 10, 100, 20), Size(50, 40), Rect(25, 10, 1, 20)},
        {Rect(10, 10, 100, 20), Size(0, 40), Rect(0, 10, 0, 20)},
        {Rect(10, 10, 20, 100), Size(50, 40), Rect(10, 20, 20, 1)},
        {Rect(10, 10, 100, 100), Size(-4, 0), Rect(-2, 0, 0, 0)},
        // Fitting insets are kept, even where they reach past the texture.
        {Rect(40, 30, 20, 20), Size(50, 40), Rect(40, 30, 20, 20)},
    };
    for (const Case& c : cases) {
        const Rect result = Helper::restrictCapInsetRect(c.insets, c.texture);
        EXPECT_TRUE(result.equals(c.expected)) << result.origin.x << " " << result.origin.y << " "
                                               << result.size.width << " " << result.size.height;
    }
}

TEST_F(WidgetSizingTest, TheLayoutComponentIsMadeOnceAndRefreshedByDoLayout) {
    Node* parent = emptyNode();
    parent->setContentSize(Size(400, 300));
    scene->addChild(parent);
    ProbeWidget* widget = ProbeWidget::create();
    widget->ignoreContentAdaptWithSize(false);
    parent->addChild(widget);

    LayoutComponent* component = widget->getOrCreateLayoutComponent();
    ASSERT_NE(component, nullptr);
    // The component is registered on the widget under this name, and asking again returns the same
    // one instead of adding a second.
    EXPECT_EQ(widget->getComponent("__ui_layout"), component);
    EXPECT_EQ(widget->getOrCreateLayoutComponent(), component);

    // With the component in charge, a size percent goes through it at once.
    widget->setUsingLayoutComponent(true);
    widget->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_TRUE(SameSize(widget->getContentSize(), Size(200, 75)));
    // The widget's own percent field reads zero here, so code that needs the percent in this mode
    // cannot take it from this field.
    EXPECT_TRUE(SameVec(widget->sizePercent(), Vec2::ZERO));

    // A resized parent is followed on the next layout pass.
    parent->setContentSize(Size(800, 100));
    // Resizing a plain parent does not reach the widget by itself; it still has the size made from
    // 400 x 300.
    EXPECT_TRUE(SameSize(widget->getContentSize(), Size(200, 75)));
    // The pass is started on the parent and applies the component's percents to its new size: 800
    // * 0.5 = 400 and 100 * 0.25 = 25.
    Helper::doLayout(parent);
    EXPECT_TRUE(SameSize(widget->getContentSize(), Size(400, 25)));
}

}  // namespace
