#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/views/AlertView.h"

namespace {

class RecordingDelegate : public host::AlertViewDelegate {
public:
    std::vector<std::string> taps;
    void alertViewClickedButtonAtIndex(host::AlertView& alert, long index) override {
        taps.push_back("delegate " + std::to_string(alert.tag()) + ":" + std::to_string(index));
    }
};

TEST(AlertView, CancelButtonComesFirstAndEmptyTitlesAddNone) {
    auto alert = host::AlertView::create("t", "m", nullptr, "cancel", {"one", "", "two"});
    ASSERT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "one");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "two");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");

    auto noCancel = host::AlertView::create("", "", nullptr, "", {"ok"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->buttonTitleAtIndex(0), "ok");
}

TEST(AlertView, ShownAlertsStackUntilTappedAndATapTellsDelegateThenHandlerOnce) {
    RecordingDelegate delegate;
    auto first = host::AlertView::create("first", "", &delegate, "no", {"yes"});
    first->setTag(7);
    first->setClickHandler(
        [&](host::AlertView&, long index) { delegate.taps.push_back("handler " + std::to_string(index)); });
    auto second = host::AlertView::create("second", "", nullptr, "ok", {});
    first->show();
    second->show();
    first->show();  // already up: not shown twice
    ASSERT_EQ(host::AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(host::AlertView::visibleAlerts()[0], first);
    EXPECT_EQ(host::AlertView::visibleAlerts()[1], second);

    first->dismissWithClickedButtonIndex(1, true);
    first->dismissWithClickedButtonIndex(0, true);  // no longer up
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"delegate 7:1", "handler 1"}));
    EXPECT_FALSE(first->isVisible());
    ASSERT_EQ(host::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(host::AlertView::visibleAlerts()[0], second);
}

TEST(AlertView, ThePlatformKeepsAShownAlertAliveUntilItIsTapped) {
    std::weak_ptr<host::AlertView> watched;
    {
        auto alert = host::AlertView::create("", "kept", nullptr, "ok", {});
        watched = alert;
        alert->show();
    }
    ASSERT_FALSE(watched.expired());
    watched.lock()->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
