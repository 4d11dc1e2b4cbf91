// The page view driven by scripted touches through the director's event dispatcher: drags move the
// pages, releases settle them in a 0.2 s scroll that ends in one turning notification, and a drag that
// starts on a button on a page is taken over by the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "base/Scheduler.h"
#include "ui/Layout.h"
#include "ui/PageView.h"

using fern::Ref;
using fern::Size;
using fern::Vec2;
using fern::ui::Layout;
using fern::ui::PageView;
using fern::ui::Widget;
using fern_test::ProbeWidget;

namespace {

using TouchType = Widget::TouchEventType;

// Counts the legacy listener's calls.
class TurnTarget : public Ref {
public:
    void onTurn(Ref*, int code) { codes.push_back(code); }
    std::vector<int> codes;
};

class PageViewTest : public fern_test::WidgetSceneTest {
protected:
    void SetUp() override {
        WidgetSceneTest::SetUp();
        view = makeView(PageView::Direction::HORIZONTAL, Size(320, 200), 3);
        scene->addChild(view);
        view->forceDoLayout();
    }

    PageView* makeView(PageView::Direction direction, const Size& size, int pages) {
        PageView* made = PageView::create();
        made->setDirection(direction);
        made->setContentSize(size);
        for (int i = 0; i < pages; ++i) made->addPage(Layout::create());
        made->addEventListener([this](Ref* sender, PageView::EventType type) {
            EXPECT_EQ(type, PageView::EventType::TURNING);
            turns.push_back(static_cast<PageView*>(sender)->getCurrentPageIndex());
        });
        made->addEventCallback([this](Ref*, int code) { widgetEvents.push_back(code); });
        made->addEventListenerPageView(&target,
                                       static_cast<PageView::SEL_PageViewEvent>(&TurnTarget::onTurn));
        return made;
    }

    float pageX(int index) const { return view->getPages().at(static_cast<size_t>(index))->getPosition().x; }
    float pageY(int index) const { return view->getPages().at(static_cast<size_t>(index))->getPosition().y; }

    // A finger put down at `from` and moved in equal steps to `to`, then lifted there (or not).
    void drag(const Vec2& from, const Vec2& to, int steps, bool lift = true) {
        touch(Code::BEGAN, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            const Vec2 at = from + (to - from) * (static_cast<float>(i) / steps);
            touch(Code::MOVED, at.x, at.y);
        }
        if (lift) touch(Code::ENDED, to.x, to.y);
    }

    // Frames of 1/60 s through the director's scheduler.
    void frames(int count) {
        for (int i = 0; i < count; ++i) director->getScheduler()->update(1.0f / 60);
    }

    PageView* view = nullptr;
    TurnTarget target;
    std::vector<int64_t> turns;
    std::vector<int> widgetEvents;
};

TEST_F(PageViewTest, PagesLieSideBySideAroundTheCurrentOne) {
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(pageX(0), 0);
    EXPECT_EQ(pageX(1), 320);
    EXPECT_EQ(pageX(2), 640);
    for (Layout* page : view->getPages()) EXPECT_EQ(page->getContentSize(), Size(320, 200));
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);

    // A page held already, and none at all, are not added.
    view->addPage(view->getPages().at(1));
    view->addPage(nullptr);
    EXPECT_EQ(view->getPages().size(), 3u);
    // Out of range: nothing starts.
    view->scrollToPage(3);
    view->scrollToPage(-1);
    frames(30);
    EXPECT_TRUE(turns.empty());
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
}

TEST_F(PageViewTest, ADragPastHalfAPageTurnsItAfterTheScroll) {
    drag(Vec2(300, 100), Vec2(100, 100), 4);
    EXPECT_FLOAT_EQ(pageX(0), -200);
    EXPECT_FLOAT_EQ(pageX(1), 120);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);

    // 120 points in 0.2 s: 10 points a frame, and the turn is told when the scroll ends, with the last
    // step cut to what is left (the twelfth frame or, by float rounding of 1/60 s, the thirteenth).
    frames(1);
    EXPECT_NEAR(pageX(1), 110, 1e-3);
    frames(10);
    EXPECT_NEAR(pageX(1), 10, 1e-3);
    EXPECT_TRUE(turns.empty());
    frames(2);
    EXPECT_EQ(pageX(1), 0);
    EXPECT_NEAR(pageX(0), -320, 1e-3);
    EXPECT_EQ(turns, std::vector<int64_t>{1});
    EXPECT_EQ(widgetEvents, std::vector<int>{0});
    EXPECT_EQ(target.codes, std::vector<int>{0});
    frames(30);
    EXPECT_EQ(turns.size(), 1u);

    // Dragging back right past half a page returns to page 0.
    drag(Vec2(50, 100), Vec2(250, 100), 4);
    frames(13);
    EXPECT_NEAR(pageX(0), 0, 1e-3);
    EXPECT_EQ(turns, (std::vector<int64_t>{1, 0}));
}

TEST_F(PageViewTest, AShortDragSettlesBack) {
    drag(Vec2(300, 100), Vec2(200, 100), 2);
    EXPECT_FLOAT_EQ(pageX(0), -100);
    frames(6);
    EXPECT_NEAR(pageX(0), -50, 1e-3);
    EXPECT_TRUE(turns.empty());
    frames(7);
    EXPECT_NEAR(pageX(0), 0, 1e-3);
    EXPECT_NEAR(pageX(1), 320, 1e-3);
    // The settle is told as a turn to the same page.
    EXPECT_EQ(turns, std::vector<int64_t>{0});
}

TEST_F(PageViewTest, TheEndPagesCannotBeDraggedAway) {
    // The first page does not move right of the view's left edge.
    drag(Vec2(100, 100), Vec2(250, 100), 3, false);
    EXPECT_EQ(pageX(0), 0);
    touch(Code::ENDED, 250, 100);
    frames(12);
    EXPECT_EQ(pageX(0), 0);

    // The last page does not move left of filling the view; released there it stays.
    view->scrollToPage(2);
    frames(13);
    ASSERT_NEAR(pageX(2), 0, 1e-3);
    turns.clear();
    drag(Vec2(300, 100), Vec2(100, 100), 4);
    EXPECT_NEAR(pageX(2), 0, 1e-3);
    frames(12);
    EXPECT_NEAR(pageX(2), 0, 1e-3);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
}

TEST_F(PageViewTest, AVerticalViewTurnsWhenDraggedUp) {
    scene->removeChild(view);
    view = makeView(PageView::Direction::VERTICAL, Size(320, 480), 2);
    view->setAnchorPoint(Vec2::ZERO);
    scene->addChild(view);
    view->forceDoLayout();
    EXPECT_EQ(pageY(1), -480);

    drag(Vec2(100, 100), Vec2(100, 350), 5);
    EXPECT_FLOAT_EQ(pageY(1), -230);
    frames(13);
    EXPECT_NEAR(pageY(1), 0, 1e-3);
    EXPECT_NEAR(pageY(0), 480, 1e-3);
    EXPECT_EQ(turns, std::vector<int64_t>{1});
}

TEST_F(PageViewTest, AButtonOnAPageKeepsItsTapsAndGivesUpItsDrags) {
    ProbeWidget* button = ProbeWidget::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 50));
    button->setAnchorPoint(Vec2::ZERO);
    button->setPosition(Vec2(100, 50));
    button->setTouchEnabled(true);
    std::vector<TouchType> events;
    int clicks = 0;
    button->addTouchEventListener([&](Ref*, TouchType type) { events.push_back(type); });
    button->setClickCallback([&](Ref*) { ++clicks; });
    view->getPages().at(0)->addChild(button);

    // A wobble of 4 points is still a tap.
    drag(Vec2(150, 75), Vec2(154, 75), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.back(), TouchType::ENDED);
    EXPECT_EQ(pageX(0), 0);
    // Even a tap settles the view, which tells of a turn to the same page.
    frames(1);
    EXPECT_EQ(turns, std::vector<int64_t>{0});

    // 6 points: the view takes the drag over, and the button's touch ends in a cancel.
    events.clear();
    turns.clear();
    drag(Vec2(150, 75), Vec2(144, 75), 1, false);
    EXPECT_EQ(pageX(0), -6);
    EXPECT_FALSE(button->isHighlighted());
    touch(Code::ENDED, 144, 75);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<TouchType>{TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}));
    frames(12);
    EXPECT_NEAR(pageX(0), 0, 1e-3);
    EXPECT_EQ(turns, std::vector<int64_t>{0});
}

TEST_F(PageViewTest, AViewDragAfterACancelledButtonDragStillTurns) {
    ProbeWidget* button = ProbeWidget::create();
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(100, 50));
    button->setAnchorPoint(Vec2::ZERO);
    button->setPosition(Vec2(100, 50));
    button->setTouchEnabled(true);
    view->getPages().at(0)->addChild(button);

    // The system takes the touch away in mid-drag: neither the view nor its pages hear the end.
    drag(Vec2(150, 75), Vec2(100, 75), 1, false);
    touch(Code::CANCELLED, 100, 75);
    EXPECT_EQ(pageX(0), -50);

    // The next drag on the view itself moves the pages and settles them.
    drag(Vec2(300, 150), Vec2(150, 150), 3);
    EXPECT_FLOAT_EQ(pageX(0), -200);
    frames(13);
    EXPECT_NEAR(pageX(1), 0, 1e-3);
    EXPECT_EQ(turns, std::vector<int64_t>{1});
}

TEST_F(PageViewTest, AClonedViewHasClonesOfItsPagesAndItsSettings) {
    view->setDirection(PageView::Direction::VERTICAL);
    view->setCustomScrollThreshold(40);
    view->addChild(Widget::create());
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPages().size(), 3u);
    EXPECT_EQ(copy->getChildrenCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy->getPages().at(i), view->getPages().at(i));
        EXPECT_EQ(copy->getPages().at(i)->getParent(), copy);
    }
    EXPECT_EQ(copy->getDirection(), PageView::Direction::VERTICAL);
    EXPECT_TRUE(copy->isUsingCustomScrollThreshold());
    EXPECT_FLOAT_EQ(copy->getCustomScrollThreshold(), 40);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getCurrentPageIndex(), 0);
}

}  // namespace
