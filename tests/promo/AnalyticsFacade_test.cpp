/*
 * Drives the analytics facade and the push alert against the process-wide analytics service,
 * application and stored defaults, then reads back what those recorded. Parameters are served
 * first, because the facade picks them up when it starts; its readers then turn the served strings
 * into typed values or fall back on a default. The second fixture builds on the first: it stores a
 * push text and shows it as an alert, then answers the alert and checks the counted events and the
 * URLs handed to the application.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/UserDefault.h"
#include "host/views/AlertView.h"
#include "host/services/Analytics.h"
#include "host/app/Application.h"
#include "promo/PushOther.h"
#include "promo/QVAnalyst.h"
#include "promo/QVInterface.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

class AnalyticsFacadeTest : public ::testing::Test {
protected:
    // The last argument makes setenv replace a value that is already there, so each test points at
    // its own temporary folder and not at the one of the test before.
    void SetUp() override { ::setenv("FERN_DATA_DIR", data.path().c_str(), 1); }
    // The application is shared by the whole process, so an answer callback installed by one test
    // would still be asked in the next unless it is taken out here.
    void TearDown() override { host::Application::shared().setURLOpenAnswer(nullptr); }

    // What the analytics service serves, fetched by the facade's start.
    static void serve(const std::string& key, std::optional<std::string> value) {
        // nullopt means the key has no value, which the readers must tell apart from a key served
        // as an empty string, at least as far as the calls go: both end in the default.
        host::Analytics::shared().setServedParameter(key, std::move(value));
    }

    fern_test::TemporaryFolder data;
    host::Analytics& analytics = host::Analytics::shared();
};

TEST_F(AnalyticsFacadeTest, StartUsesTheConfigurationsKeyAndChannelAndQuietensTheService) {
    QVInterface::sharedInstance().setUmeng_code("app-key");
    QVInterface::sharedInstance().setUmeng_Channel("store");
    serve("chaping", "3");
    QVAnalyst::start();
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.appKey(), "app-key");
    EXPECT_EQ(analytics.channelId(), "store");
    EXPECT_EQ(analytics.reportPolicy(), 0);
    EXPECT_EQ(analytics.onlineConfigAppKey(), "app-key");
    EXPECT_FALSE(analytics.isOnlineConfigLogEnabled());
    EXPECT_EQ(QVAnalyst::intValue("chaping"), 3);

    QVAnalyst::event("custom");
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"custom"});
}

TEST_F(AnalyticsFacadeTest, ReadersTurnParametersIntoValuesAndFallBackOnAbsentOrEmptyOnes) {
    serve("one", "1");
    serve("zero", "0");
    serve("yes", "yes");
    serve("two", "2");
    serve("digits", "12abc");
    serve("letters", "abc");
    serve("negative", "-7");
    serve("float", "2.5x");
    serve("empty", "");
    QVAnalyst::start();

    EXPECT_TRUE(QVAnalyst::boolValue("one", false));
    // Of the values tried, just "1" reads as true. These keys are present, so they give false even
    // though the default passed is true.
    for (const char* key : {"zero", "yes", "two"}) EXPECT_FALSE(QVAnalyst::boolValue(key, true)) << key;
    EXPECT_TRUE(QVAnalyst::boolValue("empty", true));
    EXPECT_TRUE(QVAnalyst::boolValue("absent", true));
    EXPECT_FALSE(QVAnalyst::boolValue("absent"));

    // The leading digits count and the rest is dropped, so "12abc" gives 12.
    EXPECT_EQ(QVAnalyst::intValue("digits", 9), 12);
    EXPECT_EQ(QVAnalyst::intValue("letters", 9), 0) << "present, so not the default";
    EXPECT_EQ(QVAnalyst::intValue("negative", 9), -7);
    EXPECT_EQ(QVAnalyst::intValue("empty", 9), 9);
    EXPECT_EQ(QVAnalyst::intValue("absent"), 0);

    EXPECT_FLOAT_EQ(QVAnalyst::floatValue("float", 1), 2.5f);
    EXPECT_FLOAT_EQ(QVAnalyst::floatValue("empty", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(QVAnalyst::floatValue("absent"), 0);

    EXPECT_EQ(QVAnalyst::stringValue("digits", "d"), "12abc");
    EXPECT_EQ(QVAnalyst::stringValue("empty", "d"), "d");
    // Without a default the string reader has nullopt to return, where the number readers give 0
    // and the boolean one false.
    EXPECT_EQ(QVAnalyst::stringValue("absent"), std::nullopt);
}

class PushOtherTest : public AnalyticsFacadeTest {
protected:
    // The base set-up runs first so that the data folder is in the environment before the stored
    // defaults are touched.
    void SetUp() override {
        AnalyticsFacadeTest::SetUp();
        fern::UserDefault::getInstance()->setStringForKey("push_content", "New levels!");
    }
    // Gives the alert that became visible last, or null when none is on screen.
    std::shared_ptr<host::AlertView> shownAlert() {
        push.initPush();
        push.pushKKK();
        auto alerts = host::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    PushOther push;
    // The key window the alerts are drawn in.
    fern_test::PresentingWindow window;
};

TEST_F(PushOtherTest, OkCountsTheTapRefreshesTheClientAndOpensItsLink) {
    serve("adress1.5", "https://example.com/new");
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "New levels!");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"UIAlertViewApperCount"});

    // Answered as a player answers it: a tap on the drawn button.
    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "确定"));
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"UIAlertViewApperCount", "ClickOk"}));
    EXPECT_EQ(host::Application::shared().openedURLs(), std::vector<std::string>{"https://example.com/new"});
}

// A valid link is served on purpose: the empty URL list then proves that the button decided, not a
// missing link.
TEST_F(PushOtherTest, CancelDoesNothing) {
    serve("adress1.5", "https://example.com/new");
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "取消"));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(analytics.events(), std::vector<std::string>{"UIAlertViewApperCount"});
    EXPECT_TRUE(host::Application::shared().openedURLs().empty());
}

TEST_F(PushOtherTest, OnlyWebAndStoreLinksAreOpened) {
    // Button 1 is the confirming one, so every pass reaches the link check: a script link, a local
    // file and an empty text, followed below by no value at all.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", ""}) {
        serve("adress1.5", link);
        shownAlert()->dismissWithClickedButtonIndex(1, true);
    }
    serve("adress1.5", std::nullopt);
    shownAlert()->dismissWithClickedButtonIndex(1, true);
    EXPECT_TRUE(host::Application::shared().openedURLs().empty());
}

TEST_F(PushOtherTest, ARefusedLinkIsTheEndOfIt) {
    serve("adress1.5", "itms-apps://itunes.apple.com/app/id1");
    host::Application::shared().setURLOpenAnswer([](const std::string&) { return false; });
    shownAlert()->dismissWithClickedButtonIndex(1, true);
    // The application records the URL before or despite its refusal, so one entry shows a single
    // attempt without a retry, and no further alert follows.
    EXPECT_EQ(host::Application::shared().openedURLs(),
              std::vector<std::string>{"itms-apps://itunes.apple.com/app/id1"});
    EXPECT_TRUE(host::AlertView::visibleAlerts().empty());
}

}  // namespace
