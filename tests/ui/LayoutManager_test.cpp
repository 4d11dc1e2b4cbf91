// Layout managers place the widget children of a container by their layout parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "base/AutoreleasePool.h"
#include "ui/LayoutManager.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutProtocol.h"

using fern::Node;
using fern::Size;
using fern::Vec2;
using fern::ui::LayoutManager;
using fern::ui::LayoutParameter;
using fern::ui::LinearHorizontalLayoutManager;
using fern::ui::LinearLayoutParameter;
using fern::ui::LinearVerticalLayoutManager;
using fern::ui::Margin;
using fern::ui::RelativeLayoutManager;
using fern::ui::RelativeLayoutParameter;
using fern::ui::Widget;

namespace {

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// A container that hands its children to whatever manager it is given.
class Container : public Widget, public fern::ui::LayoutProtocol {
public:
    // Fixes the size by hand, so the expected positions can be worked out from the size passed in.
    // Content adaption is switched off before the size is set, as the other helpers that call it
    // do.
    static Container* create(const Size& size) {
        Container* container = fern_test::createWidget<Container>();
        container->ignoreContentAdaptWithSize(false);
        container->setContentSize(size);
        return container;
    }

    // Despite the name, nothing is created here: the stored pointer is returned, so a test must
    // assign manager before it calls doLayout().
    fern::ui::LayoutManager* createLayoutManager() override { return manager; }
    Size getLayoutContentSize() const override { return getContentSize(); }
    // Hands over the whole child list, plain nodes and widgets without a parameter included.
    // Leaving those alone is therefore the manager's job, which LinearManagersMoveOnlyTheirOwnKind
    // relies on.
    const fern::Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    // Goes through createLayoutManager() and dereferences the result without a check, so calling
    // it while manager is still null is undefined behaviour.
    void doLayout() override { createLayoutManager()->doLayout(this); }

    // A widget child of the size, anchor and parameter given.
    Widget* add(const Size& size, const Vec2& anchor, LayoutParameter* parameter) {
        Widget* child = Widget::create();
        child->setContentSize(size);
        child->setAnchorPoint(anchor);
        // A marker for "not moved": no position that a manager is expected to assign in these
        // tests is (-1, -1), so a widget still there was left untouched by the pass.
        child->setPosition(Vec2(-1, -1));
        // A null parameter leaves the widget without one, which is how a test gets a child that a
        // linear manager has to skip.
        if (parameter) child->setLayoutParameter(parameter);
        addChild(child);
        return child;
    }

    // A plain pointer that this class neither retains nor releases. It has to stay valid for as
    // long as doLayout() may be called.
    LayoutManager* manager = nullptr;
};

LinearLayoutParameter* linear(Gravity gravity, const Margin& margin = Margin()) {
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    return parameter;
}

// Both names default to empty, which means that the widget cannot be found by a sibling and looks
// for none itself.
RelativeLayoutParameter* relative(Align align, const std::string& name = "",
                                  const std::string& relativeTo = "", const Margin& margin = Margin()) {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(align);
    parameter->setRelativeName(name);
    parameter->setRelativeToWidgetName(relativeTo);
    parameter->setMargin(margin);
    return parameter;
}

std::vector<Vec2> positionsOf(const std::vector<Widget*>& widgets) {
    std::vector<Vec2> positions;
    for (Widget* widget : widgets) positions.push_back(widget->getPosition());
    return positions;
}

// Compares in the order of the list passed in, not in child order, so a test may list the widgets
// as it likes as long as the expected positions follow the same order.
void expectPositions(const std::vector<Widget*>& widgets, const std::vector<Vec2>& expected) {
    const std::vector<Vec2> actual = positionsOf(widgets);
    // Stops before the loop could index past the shorter vector. A fatal assertion leaves only
    // this helper; the calling test carries on after it.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4) << "widget " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4) << "widget " << i;
    }
}

class LayoutManagerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the pool is constructed before the test
    // body runs and destroyed after it. Raw pointers obtained in a body must not be kept beyond
    // that.
    fern::AutoreleasePool pool{"layout managers"};
};

TEST_F(LayoutManagerTest, TheVerticalManagerStacksFromTheTop) {
    struct Case {
        const char* name;
        Gravity gravity;
        Margin margin;
        std::vector<Vec2> positions;
    };
    // Positions are anchor points, here the widgets' centres. In a 300 x 400 container the first
    // 100 x 50 widget has y = 400 - 25 = 375 and the next one is 50 lower. Gravity sets x: 50 at
    // the left, 300 - 50 = 250 at the right, 150 in the middle. With top 10 and bottom 5, the
    // first y is 400 - 10 - 25 = 365, and the step grows to 50 + 10 + 5 = 65, giving 300 and 235.
    const Case cases[] = {
        {"no gravity", Gravity::NONE, Margin(), {{50, 375}, {50, 325}, {50, 275}}},
        {"right", Gravity::RIGHT, Margin(), {{250, 375}, {250, 325}, {250, 275}}},
        {"centred", Gravity::CENTER_HORIZONTAL, Margin(), {{150, 375}, {150, 325}, {150, 275}}},
        {"other gravities keep left", Gravity::BOTTOM, Margin(), {{50, 375}, {50, 325}, {50, 275}}},
        {"vertical margins", Gravity::NONE, Margin(0, 10, 0, 5), {{50, 365}, {50, 300}, {50, 235}}},
        // The left margin moves the widget right; the right margin is not used.
        {"horizontal margins", Gravity::RIGHT, Margin(7, 0, 30, 0), {{257, 375}, {257, 325}, {257, 275}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container* container = Container::create(Size(300, 400));
        std::vector<Widget*> widgets;
        for (int i = 0; i < 3; ++i) {
            // A separate parameter is made for each child, so no state that a pass keeps in a
            // parameter is shared between siblings.
            widgets.push_back(container->add(Size(100, 50), Vec2(0.5f, 0.5f), linear(c.gravity, c.margin)));
        }
        container->manager = LinearVerticalLayoutManager::create();
        container->doLayout();
        expectPositions(widgets, c.positions);
    }
}

TEST_F(LayoutManagerTest, TheHorizontalManagerLinesUpFromTheLeft) {
    struct Case {
        const char* name;
        Gravity gravity;
        float y;
    };
    // The anchor is (0, 0), so y is the widget's bottom edge: 200 - 50 = 150 at the top, 0 at the
    // bottom and (200 - 50) / 2 = 75 in the middle.
    const Case cases[] = {
        {"no gravity", Gravity::NONE, 150},
        {"bottom", Gravity::BOTTOM, 0},
        {"centred", Gravity::CENTER_VERTICAL, 75},
        {"other gravities keep to the top", Gravity::RIGHT, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container* container = Container::create(Size(400, 200));
        std::vector<Widget*> widgets;
        for (int i = 0; i < 3; ++i) {
            // Unlike the vertical manager, this one uses both side margins. The first widget
            // starts at 10 and ends at 110; the right margin of 20 and the next left margin of 10
            // put the second at 140, and the same step of 130 puts the third at 270.
            widgets.push_back(
                container->add(Size(100, 50), Vec2::ZERO, linear(c.gravity, Margin(10, 0, 20, 0))));
        }
        container->manager = LinearHorizontalLayoutManager::create();
        container->doLayout();
        expectPositions(widgets, {{10, c.y}, {140, c.y}, {270, c.y}});
    }

    // The top margin moves down even at the bottom; the bottom margin is not used.
    Container* container = Container::create(Size(400, 200));
    // With the centre as anchor, a widget resting on the bottom has y = 25, and the top margin of
    // 8 takes it down to 17. The bottom margin of 30 would have shown up as a higher value.
    Widget* widget =
        container->add(Size(100, 50), Vec2(0.5f, 0.5f), linear(Gravity::BOTTOM, Margin(0, 8, 0, 30)));
    container->manager = LinearHorizontalLayoutManager::create();
    container->doLayout();
    expectPositions({widget}, {{50, 17}});
}

TEST_F(LayoutManagerTest, LinearManagersMoveOnlyTheirOwnKind) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Container* container = Container::create(Size(300, 400));
        Widget* unparametered = container->add(Size(100, 50), Vec2::ZERO, nullptr);
        Widget* relativeOne = container->add(Size(100, 50), Vec2::ZERO, relative(Align::CENTER_IN_PARENT));
        // The new node starts with one reference, which belongs to this code. The container holds
        // its own after addChild(), so releasing here leaves the container as owner and the node
        // can still be used below.
        auto* plain = new Node();
        container->addChild(plain);
        plain->release();
        plain->setPosition(Vec2(-1, -1));
        Widget* placed = container->add(Size(100, 50), Vec2::ZERO, linear(Gravity::NONE));
        // The cast gives both branches of the conditional a common type; two pointers to different
        // derived classes would not compile.
        container->manager = vertical ? static_cast<LayoutManager*>(LinearVerticalLayoutManager::create())
                                      : LinearHorizontalLayoutManager::create();
        container->doLayout();
        // The others take no room: the linear widget goes first.
        expectPositions({unparametered, relativeOne, placed}, {{-1, -1}, {-1, -1}, {0, 350}});
        // Checked apart from the others because expectPositions() takes widgets and this is a bare
        // node.
        EXPECT_TRUE(plain->getPosition().equals(Vec2(-1, -1)));
    }
}

TEST_F(LayoutManagerTest, TheRelativeManagerPlacesAgainstTheLayout) {
    // A 100 x 50 widget, anchor (0.5, 0.5), margins left 1, top 2, right 3, bottom 4, in a 400 x 300 layout.
    struct Case {
        Align align;
        Vec2 position;
    };
    // Worked for the corners: left is 1 + 50 = 51, right is 400 - 3 - 50 = 347, top is 300 - 2 -
    // 25 = 273 and bottom is 4 + 25 = 29. An axis that is centred ignores its margins, so x stays
    // 200 and y stays 150.
    const Case cases[] = {
        {Align::NONE, {51, 273}},
        {Align::PARENT_TOP_LEFT, {51, 273}},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, {200, 273}},
        {Align::PARENT_TOP_RIGHT, {347, 273}},
        {Align::PARENT_LEFT_CENTER_VERTICAL, {51, 150}},
        {Align::CENTER_IN_PARENT, {200, 150}},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, {347, 150}},
        {Align::PARENT_LEFT_BOTTOM, {51, 29}},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, {200, 29}},
        {Align::PARENT_RIGHT_BOTTOM, {347, 29}},
        // Sibling alignments without a sibling: the origin, moved by the margin.
        {Align::LOCATION_ABOVE_LEFTALIGN, {1, 4}},
        {Align::LOCATION_BELOW_RIGHTALIGN, {-3, -2}},
        {Align::LOCATION_LEFT_OF_CENTER, {-3, 0}},
        // Past the last alignment: the origin, unmoved.
        {static_cast<Align>(22), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Container* container = Container::create(Size(400, 300));
        Widget* widget =
            container->add(Size(100, 50), Vec2(0.5f, 0.5f), relative(c.align, "", "", Margin(1, 2, 3, 4)));
        container->manager = RelativeLayoutManager::create();
        container->doLayout();
        expectPositions({widget}, {c.position});
        // The flag is set for every case in the table, also where no sibling was found and where
        // the alignment value is unknown. Such widgets count as finished and are not left waiting.
        EXPECT_TRUE(static_cast<RelativeLayoutParameter*>(widget->getLayoutParameter())->isPlaced());
    }
}

TEST_F(LayoutManagerTest, TheRelativeManagerPlacesAgainstASibling) {
    // The sibling: 100 x 50 with anchor (0, 0) at (200, 100), so left 200, right 300, bottom 100, top 150.
    // The widget: 40 x 20 with anchor (0.5, 0.5), margins left 1, top 2, right 3, bottom 4.
    struct Case {
        Align align;
        Vec2 position;
    };
    // The side facing the sibling is moved away by the margin on that side, then by half the
    // widget. Above: 150 + 4 + 10 = 164; below: 100 - 2 - 10 = 88; left of: 200 - 3 - 20 = 177;
    // right of: 300 + 1 + 20 = 321. Aligned edges use their own margin inwards, as in 200 + 1 + 20
    // = 221 or 150 - 2 - 10 = 138, and centred ones use none.
    const Case cases[] = {
        {Align::LOCATION_ABOVE_LEFTALIGN, {221, 164}},      {Align::LOCATION_ABOVE_CENTER, {250, 164}},
        {Align::LOCATION_ABOVE_RIGHTALIGN, {277, 164}},     {Align::LOCATION_LEFT_OF_TOPALIGN, {177, 138}},
        {Align::LOCATION_LEFT_OF_CENTER, {177, 125}},       {Align::LOCATION_LEFT_OF_BOTTOMALIGN, {177, 114}},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, {321, 138}},    {Align::LOCATION_RIGHT_OF_CENTER, {321, 125}},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, {321, 114}}, {Align::LOCATION_BELOW_LEFTALIGN, {221, 88}},
        {Align::LOCATION_BELOW_CENTER, {250, 88}},          {Align::LOCATION_BELOW_RIGHTALIGN, {277, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Container* container = Container::create(Size(400, 300));
        // Placed at (200, 100) by its own alignment: bottom left with margins left 200, bottom 100.
        container->add(Size(100, 50), Vec2::ZERO,
                       relative(Align::PARENT_LEFT_BOTTOM, "sibling", "", Margin(200, 0, 0, 100)));
        Widget* widget = container->add(Size(40, 20), Vec2(0.5f, 0.5f),
                                        relative(c.align, "", "sibling", Margin(1, 2, 3, 4)));
        container->manager = RelativeLayoutManager::create();
        container->doLayout();
        expectPositions({widget}, {c.position});
    }
}

TEST_F(LayoutManagerTest, AWidgetWaitsForItsSiblingsPlace) {
    // B comes first and is aligned below A; A goes to the top left. B waits one pass.
    Container* container = Container::create(Size(300, 400));
    Widget* b =
        container->add(Size(40, 20), Vec2(0.5f, 0.5f), relative(Align::LOCATION_BELOW_CENTER, "B", "A"));
    // A ends up at (50, 375) with its bottom edge at 350, so B's centre lies half its height
    // lower, at 350 - 10 = 340, under A's centre.
    Widget* a = container->add(Size(100, 50), Vec2(0.5f, 0.5f), relative(Align::PARENT_TOP_LEFT, "A"));
    container->manager = RelativeLayoutManager::create();
    container->doLayout();
    expectPositions({a, b}, {{50, 375}, {50, 340}});

    // Siblings that name each other are never placed: they keep their positions.
    Container* circle = Container::create(Size(300, 400));
    Widget* c = circle->add(Size(40, 20), Vec2::ZERO, relative(Align::LOCATION_BELOW_CENTER, "C", "D"));
    Widget* d = circle->add(Size(40, 20), Vec2::ZERO, relative(Align::LOCATION_ABOVE_CENTER, "D", "C"));
    // Names a sibling that does not exist, but its alignment is to the parent, so the missing name
    // does not hold it back and it lands at the bottom left.
    Widget* free = circle->add(Size(40, 20), Vec2::ZERO, relative(Align::PARENT_LEFT_BOTTOM, "E", "nobody"));
    Widget* linearOne = circle->add(Size(40, 20), Vec2::ZERO, linear(Gravity::NONE));
    circle->manager = RelativeLayoutManager::create();
    circle->doLayout();
    expectPositions({c, d, free, linearOne}, {{-1, -1}, {-1, -1}, {0, 0}, {-1, -1}});
    // The flag tells a widget that was given up on from one that was placed, which the position
    // alone might not show.
    EXPECT_FALSE(static_cast<RelativeLayoutParameter*>(c->getLayoutParameter())->isPlaced());

    // Empty names never match, even each other.
    Container* unnamed = Container::create(Size(300, 400));
    Widget* first = unnamed->add(Size(40, 20), Vec2::ZERO, relative(Align::PARENT_TOP_RIGHT));
    // If the two empty names matched, this widget would hang below the first one at (260, 360). It
    // gets the origin instead, as for a sibling that is not found.
    Widget* second = unnamed->add(Size(40, 20), Vec2::ZERO, relative(Align::LOCATION_BELOW_LEFTALIGN));
    unnamed->manager = RelativeLayoutManager::create();
    unnamed->doLayout();
    expectPositions({first, second}, {{260, 380}, {0, 0}});
}

TEST_F(LayoutManagerTest, ParametersCloneTheirOwnKind) {
    RelativeLayoutParameter* model = relative(Align::LOCATION_BELOW_CENTER, "me", "you", Margin(1, 2, 3, 4));
    // Placed by a pass, so the flag is set in the model.
    Container* container = Container::create(Size(300, 400));
    container->add(Size(10, 10), Vec2::ZERO, model);
    container->manager = RelativeLayoutManager::create();
    container->doLayout();
    // Without this precondition the later check that the copy is not placed would prove nothing,
    // since the flag might have been clear in the model too.
    ASSERT_TRUE(model->isPlaced());

    auto* copy = dynamic_cast<RelativeLayoutParameter*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_EQ(copy->getMargin().right, 3);
    // The flag describes the outcome of a pass, not a setting, so a clone starts unplaced although
    // its model has been placed.
    EXPECT_FALSE(copy->isPlaced());

    // Across kinds only the margin is copied.
    RelativeLayoutParameter* fromLinear = RelativeLayoutParameter::create();
    fromLinear->copyProperties(linear(Gravity::RIGHT, Margin(5, 6, 7, 8)));
    EXPECT_EQ(fromLinear->getMargin().bottom, 8);
    EXPECT_EQ(fromLinear->getAlign(), Align::NONE);
    LinearLayoutParameter* fromRelative = LinearLayoutParameter::create();
    // The receiver keeps its own kind and its default gravity; the model's alignment and names
    // have no counterpart in a linear parameter.
    fromRelative->copyProperties(model);
    EXPECT_EQ(fromRelative->getMargin().left, 1);
    EXPECT_EQ(fromRelative->getGravity(), Gravity::NONE);
    EXPECT_EQ(fromRelative->getLayoutType(), LayoutParameter::Type::LINEAR);
}

}  // namespace
