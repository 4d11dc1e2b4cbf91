// Focus changes: both widgets hear of them, and an EventFocus goes out through the director's dispatcher.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "ui/FocusNavigator.h"
#include "ui/Layout.h"

using fern::ui::FocusNavigator;
using fern::ui::Layout;
using fern::ui::Widget;
using fern_test::ProbeWidget;

namespace {

using fern_test::FocusRecorder;

using Direction = Widget::FocusDirection;

// A layout that answers every search with the widget it was given.
class SearchingLayout : public Layout {
public:
    Widget* answer = nullptr;
    std::vector<Widget*> asked;

    Widget* findNextFocusedWidget(Direction, Widget* current) override {
        asked.push_back(current);
        return answer;
    }
};

class WidgetFocusTest : public fern_test::WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        recorder = FocusRecorder::create();
        dispatcher->addEventListenerWithFixedPriority(recorder, 1);
        a = ProbeWidget::create();
        b = ProbeWidget::create();
        a->retain();
        b->retain();
        for (Widget* widget : {a, b}) {
            Widget* self = widget;
            // Records, then does what the default callback does.
            widget->onFocusChanged = [this, self](Widget* losing, Widget* getting) {
                heard.push_back({self, losing, getting});
                self->onFocusChange(losing, getting);
            };
        }
    }
    void TearDown() override {
        dispatcher->removeEventListener(recorder);
        scene->removeAllChildren();
        if (a) a->release();
        if (b) b->release();
        pool.clear();
        // No focus outlives the widget that had it.
        EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
        WidgetSceneTest::TearDown();
    }

    struct Heard {
        Widget* self;
        Widget* losing;
        Widget* getting;
    };
    std::vector<Heard> heard;
    FocusRecorder* recorder = nullptr;
    ProbeWidget* a = nullptr;
    ProbeWidget* b = nullptr;
};

TEST_F(WidgetFocusTest, AChangeIsAnnouncedToTheGetterThenTheLoserAndAsAnEvent) {
    EXPECT_TRUE(a->isFocusEnabled());
    a->dispatchFocusEvent(nullptr, a);
    ASSERT_TRUE(a->isFocused());
    heard.clear();
    recorder->changes.clear();

    a->dispatchFocusEvent(a, b);
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].self, b);
    EXPECT_EQ(heard[1].self, a);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.losing, a);
        EXPECT_EQ(h.getting, b);
    }
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_EQ(recorder->changes[0].losing, a);
    EXPECT_EQ(recorder->changes[0].getting, b);

    // From a widget to itself: nothing at all.
    b->dispatchFocusEvent(b, b);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(recorder->changes.size(), 1u);
    EXPECT_TRUE(b->isFocused());
}

TEST_F(WidgetFocusTest, OnlyTheFocusedWidgetCanLoseFocus) {
    b->dispatchFocusEvent(nullptr, b);
    recorder->changes.clear();
    ProbeWidget* c = ProbeWidget::create();

    // a claims to lose focus but b has it: b is told, and the event names b.
    a->dispatchFocusEvent(a, c);
    EXPECT_FALSE(b->isFocused());
    EXPECT_TRUE(c->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_EQ(recorder->changes[0].losing, b);
    EXPECT_EQ(recorder->changes[0].getting, c);
    // Announcing the move from a widget without focus to the focused one is no change.
    a->dispatchFocusEvent(a, c);
    EXPECT_EQ(recorder->changes.size(), 1u);

    c->dispatchFocusEvent(c, nullptr);
    EXPECT_FALSE(c->isFocused());
    EXPECT_EQ(recorder->changes.size(), 2u);
    // The last widget to get focus stays recorded until it goes.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);
    pool.clear();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(WidgetFocusTest, DestroyingTheFocusedWidgetClearsTheFocusAndItsNavigator) {
    auto* keys = FocusRecorder::create();  // stands in for the keyboard listener
    keys->retain();
    dispatcher->addEventListenerWithFixedPriority(keys, 2);
    auto* navigator = new FocusNavigator(keys);
    ProbeWidget::setFocusNavigator(navigator);

    a->dispatchFocusEvent(nullptr, a);
    EXPECT_EQ(navigator->getFirstFocusedWidget(), a);
    keys->changes.clear();

    // Another widget going away leaves everything in place.
    pool.clear();
    b->release();
    b = nullptr;
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    EXPECT_EQ(ProbeWidget::focusNavigator(), navigator);

    a->release();
    a = nullptr;
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    EXPECT_EQ(ProbeWidget::focusNavigator(), nullptr);
    // The navigator took its listener out of the dispatcher.
    ProbeWidget* c = ProbeWidget::create();
    c->dispatchFocusEvent(nullptr, c);
    EXPECT_TRUE(keys->changes.empty());
    EXPECT_EQ(recorder->changes.size(), 2u);
    keys->release();
}

TEST_F(WidgetFocusTest, TheNextWidgetComesFromTheCallbackOrTheLayoutAbove) {
    auto* layout = fern_test::createWidget<SearchingLayout>();
    scene->addChild(layout);
    layout->addChild(a);
    ProbeWidget* c = ProbeWidget::create();
    layout->answer = c;

    // Not focused and not searching from a layout: the current widget stays.
    EXPECT_EQ(a->findNextFocusedWidget(Direction::LEFT, b), b);
    EXPECT_EQ(a->findNextFocusedWidget(Direction::LEFT, nullptr), nullptr);
    EXPECT_TRUE(layout->asked.empty());

    // Searching from a layout, or from the focused widget, asks the layout above.
    EXPECT_EQ(a->findNextFocusedWidget(Direction::RIGHT, layout), c);
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_EQ(a->findNextFocusedWidget(Direction::UP, a), c);
    EXPECT_EQ(layout->asked, (std::vector<Widget*>{layout, a}));

    // Without a layout above, a layout being searched from decides for itself.
    b->dispatchFocusEvent(a, b);
    recorder->changes.clear();
    EXPECT_EQ(b->findNextFocusedWidget(Direction::DOWN, layout), c);
    EXPECT_EQ(b->findNextFocusedWidget(Direction::DOWN, a), a);

    // A callback that yields a widget wins, and the move to it is announced; one that yields null falls back.
    b->onNextFocusedWidget = [&](Direction direction) -> Widget* {
        return direction == Direction::LEFT ? c : nullptr;
    };
    EXPECT_EQ(b->findNextFocusedWidget(Direction::LEFT, a), c);
    EXPECT_TRUE(c->isFocused());
    EXPECT_FALSE(b->isFocused());
    ASSERT_EQ(recorder->changes.size(), 1u);
    EXPECT_EQ(recorder->changes[0].losing, b);
    EXPECT_EQ(recorder->changes[0].getting, c);
    EXPECT_EQ(b->findNextFocusedWidget(Direction::RIGHT, a), a);

    c->dispatchFocusEvent(c, nullptr);
}

}  // namespace
