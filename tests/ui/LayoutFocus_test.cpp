// Focus moving through layouts: along a linear layout's axis, across it to the enclosing layout, into a
// layout from outside (to the nearest or, wrapping, the farthest child), with and without loop focus.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "ui/Layout.h"

using fern::Node;
using fern::Size;
using fern::Vec2;
using fern::ui::Layout;
using fern::ui::Widget;

namespace {

using fern_test::FocusRecorder;

using Direction = Widget::FocusDirection;

class LayoutFocusTest : public fern_test::WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        recorder = FocusRecorder::create();
        dispatcher->addEventListenerWithFixedPriority(recorder, 1);
    }
    void TearDown() override {
        dispatcher->removeEventListener(recorder);
        WidgetSceneTest::TearDown();
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    }

    static Layout* layout(Layout::Type type, const Size& size) {
        Layout* made = Layout::create();
        made->setLayoutType(type);
        made->setContentSize(size);
        return made;
    }

    static Widget* button(Layout* parent, const std::string& name) {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 50));
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setName(name);
        parent->addChild(widget);
        return widget;
    }

    // The focus moves from the focused widget, as a key press would move it.
    Widget* move(Direction direction) {
        Widget* focused = Widget::getCurrentFocusedWidget();
        return focused->findNextFocusedWidget(direction, focused);
    }

    void focus(Widget* widget) {
        widget->dispatchFocusEvent(Widget::getCurrentFocusedWidget(), widget);
        recorder->changes.clear();
    }

    FocusRecorder* recorder = nullptr;
};

TEST_F(LayoutFocusTest, FocusStepsAlongAVerticalLayoutSkippingWhatCannotTakeIt) {
    Layout* column = layout(Layout::Type::VERTICAL, Size(100, 150));
    scene->addChild(column);
    Widget* b1 = button(column, "b1");
    Widget* b2 = button(column, "b2");
    Widget* b3 = button(column, "b3");
    column->forceDoLayout();

    focus(b1);
    EXPECT_EQ(move(Direction::DOWN), b2);
    EXPECT_TRUE(b2->isFocused());
    EXPECT_FALSE(b1->isFocused());
    EXPECT_EQ(recorder->changes, (std::vector<FocusRecorder::Change>{{b1, b2}}));
    EXPECT_EQ(move(Direction::UP), b1);

    b2->setFocusEnabled(false);
    recorder->changes.clear();
    EXPECT_EQ(move(Direction::DOWN), b3);
    EXPECT_EQ(recorder->changes, (std::vector<FocusRecorder::Change>{{b1, b3}}));
    EXPECT_EQ(move(Direction::UP), b1);

    // Across the axis, and past either end without loop focus, the focus stays where it is.
    recorder->changes.clear();
    EXPECT_EQ(move(Direction::LEFT), b1);
    EXPECT_EQ(move(Direction::RIGHT), b1);
    EXPECT_EQ(move(Direction::UP), b1);
    focus(b3);
    EXPECT_EQ(move(Direction::DOWN), b3);
    EXPECT_TRUE(recorder->changes.empty());

    // With loop focus the ends wrap around.
    column->setLoopFocus(true);
    EXPECT_EQ(move(Direction::DOWN), b1);
    EXPECT_EQ(move(Direction::UP), b3);

    // Nothing moves inside an absolute layout.
    column->setLayoutType(Layout::Type::ABSOLUTE);
    EXPECT_EQ(move(Direction::DOWN), b3);
    EXPECT_EQ(move(Direction::UP), b3);
    focus(b1);
    b1->dispatchFocusEvent(b1, nullptr);
}

TEST_F(LayoutFocusTest, FocusCrossesBetweenNestedLayouts) {
    // Two columns side by side in a row: left holds a1 over a2, right holds c1 over c2.
    Layout* row = layout(Layout::Type::HORIZONTAL, Size(400, 100));
    scene->addChild(row);
    Layout* left = layout(Layout::Type::VERTICAL, Size(200, 100));
    Layout* right = layout(Layout::Type::VERTICAL, Size(200, 100));
    row->addChild(left);
    row->addChild(right);
    Widget* a1 = button(left, "a1");
    Widget* a2 = button(left, "a2");
    Widget* c1 = button(right, "c1");
    Widget* c2 = button(right, "c2");
    for (Layout* each : {row, left, right}) each->forceDoLayout();
    ASSERT_EQ(right->getPosition(), Vec2(200, 0));
    ASSERT_EQ(c2->getPosition(), Vec2(0, 0));

    struct Step {
        Direction direction;
        Widget* expected;
    };
    focus(a1);
    // Entering a column from the side the move comes from picks the nearest child.
    const Step steps[] = {
        {Direction::RIGHT, c1}, {Direction::DOWN, c2},  {Direction::LEFT, a2}, {Direction::UP, a1},
        {Direction::UP, a1},    {Direction::LEFT, a1},  {Direction::DOWN, a2}, {Direction::DOWN, a2},
        {Direction::RIGHT, c2}, {Direction::RIGHT, c2},
    };
    Widget* previous = a1;
    for (const Step& step : steps) {
        SCOPED_TRACE(previous->getName() + " " + std::to_string(static_cast<int>(step.direction)));
        recorder->changes.clear();
        EXPECT_EQ(move(step.direction), step.expected);
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), step.expected);
        if (step.expected == previous) {
            EXPECT_TRUE(recorder->changes.empty());
        } else {
            EXPECT_EQ(recorder->changes, (std::vector<FocusRecorder::Change>{{previous, step.expected}}));
        }
        previous = step.expected;
    }

    // With loop focus on the row, moving right past the right column wraps into the left one, entering
    // it from the far side: its farthest child from c1 is a2.
    row->setLoopFocus(true);
    focus(c1);
    EXPECT_EQ(move(Direction::RIGHT), a2);
    // And back left past the left column into the right one, again from the far side.
    EXPECT_EQ(move(Direction::LEFT), c1);
    // Up and down still stop at the columns' ends: the row loops only along its own axis.
    EXPECT_EQ(move(Direction::DOWN), c2);
    EXPECT_EQ(move(Direction::DOWN), c2);
    c2->dispatchFocusEvent(c2, nullptr);
}

TEST_F(LayoutFocusTest, FocusEnteringALayoutWithoutTargetsStaysOnIt) {
    Layout* row = layout(Layout::Type::HORIZONTAL, Size(400, 100));
    scene->addChild(row);
    Widget* first = button(row, "first");
    Layout* empty = layout(Layout::Type::VERTICAL, Size(100, 100));
    row->addChild(empty);
    row->forceDoLayout();

    focus(first);
    // The empty column has no child to take the focus: it hands the search back to the row, which gives
    // the focus to its child nearest the focused one, where it already is.
    EXPECT_EQ(move(Direction::RIGHT), first);
    EXPECT_TRUE(recorder->changes.empty());
    EXPECT_FALSE(empty->isFocused());

    // A layout whose only child is an empty layout: each hands the search back to the other until the
    // search gives up, and the focus stays.
    Layout* otherRow = layout(Layout::Type::HORIZONTAL, Size(400, 100));
    scene->addChild(otherRow);
    Widget* start = button(otherRow, "start");
    Layout* shell = layout(Layout::Type::VERTICAL, Size(100, 100));
    shell->addChild(layout(Layout::Type::VERTICAL, Size(50, 50)));
    otherRow->addChild(shell);
    otherRow->forceDoLayout();
    focus(start);
    EXPECT_EQ(move(Direction::RIGHT), start);
    EXPECT_TRUE(start->isFocused());
    EXPECT_TRUE(recorder->changes.empty());

    // A column of one widget that cannot take focus, behind a node: the search gives up instead of going
    // round for ever.
    Layout* column = layout(Layout::Type::VERTICAL, Size(100, 100));
    scene->addChild(column);
    Widget* stuck = button(column, "stuck");
    auto* node = new Node();
    column->addChild(node);
    node->release();
    stuck->setFocusEnabled(false);
    focus(stuck);
    EXPECT_EQ(move(Direction::DOWN), stuck);
    EXPECT_EQ(move(Direction::UP), stuck);
    stuck->dispatchFocusEvent(stuck, nullptr);
}

}  // namespace
