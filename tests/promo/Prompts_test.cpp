/*
 * Drives the rating, update and video-offer prompts, plus the InserAds review prompt, and reads
 * back the alerts shown, the links opened and the flags stored. A test sets switches and texts on
 * the shared QVInterface, triggers a prompt, then presses a button by index on the visible alert.
 * Configuration, alerts, served parameters and opened links live in shared objects, and several
 * tests compare the opened links as a whole list, so they count on starting with that list empty.
 * A served parameter is set first and then taken over with updateOnlineConfigWithAppkey before
 * QVStartLogic::start runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/UserDefault.h"
#include "game/RQ_App.h"
#include "host/services/AdClients.h"
#include "host/views/AlertView.h"
#include "host/services/Analytics.h"
#include "host/app/Application.h"
#include "host/data/UserDefaults.h"
#include "promo/InserAds.h"
#include "promo/QVAdManager.h"
#include "promo/QVAnalyst.h"
#include "promo/QVInterface.h"
#include "promo/QVPopupManager.h"
#include "promo/QVStartLogic.h"
#include "support/TemporaryFolder.h"

namespace {

class PromptsTest : public ::testing::Test {
protected:
    // The last argument of setenv is 1, so a folder name left by an earlier test in the same
    // process is replaced. The variable is set before the first singleton is touched here.
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        QVInterface& configuration = QVInterface::sharedInstance();
        // Both prompts start switched on, with different texts, buttons and links, so an assertion
        // can tell which one appeared. A test then changes just the value it is about.
        configuration.setComment_ctrl_switch(1);
        configuration.setComment_content("Rate us?");
        configuration.setComment_btncancel("Later");
        configuration.setComment_btnok("Rate");
        configuration.setComment_download_link("itms-apps://itunes.apple.com/app/id1");
        configuration.setItunes_update_ctrl_switch(1);
        configuration.setItunes_update_content("Update?");
        configuration.setItunes_update_btncancel("No");
        configuration.setItunes_update_btnok("Update");
        configuration.setItunes_updated_url("https://example.com/update");
        configuration.setMarket_reviwed_status(1);
    }
    // The Application object is shared, so the refusing answer that one test installs would
    // otherwise still apply to later tests in the same process.
    void TearDown() override { host::Application::shared().setURLOpenAnswer(nullptr); }

    // Keeps the order of visibleAlerts, so comparing the result checks both which prompts are up
    // and the order they came in.
    static std::vector<std::string> shownMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : host::AlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    static const std::vector<std::string>& opened() { return host::Application::shared().openedURLs(); }

    fern_test::TemporaryFolder data;
};

// The values separate "equals 1" from looser checks: 2 would pass a test for positive, and both 2
// and -1 would pass a test for non-zero. When the switch withholds a prompt, neither callback
// runs, so a caller cannot rely on being called back.
TEST_F(PromptsTest, OnlyASwitchOfExactlyOneShowsAPrompt) {
    for (int value : {0, 2, -1}) {
        QVInterface::sharedInstance().setComment_ctrl_switch(value);
        QVInterface::sharedInstance().setItunes_update_ctrl_switch(value);
        bool called = false;
        QVPopupManager::sharedManager().showRate([&] { called = true; }, [&] { called = true; });
        QVPopupManager::sharedManager().showUpdate([&] { called = true; }, [&] { called = true; });
        EXPECT_TRUE(host::AlertView::visibleAlerts().empty()) << value;
        EXPECT_FALSE(called);
    }
}

TEST_F(PromptsTest, AcceptOpensTheLinkThenCallsBackAndCancelOnlyCallsBack) {
    std::vector<std::string> calls;
    // The accept callback records how many links were opened by the time it runs. "accept 1"
    // therefore proves that the link went out first; the reverse order would give "accept 0".
    QVPopupManager::sharedManager().showRate(
        [&] { calls.push_back("accept " + std::to_string(opened().size())); },
        [&] { calls.push_back("cancel"); });
    // Button 0 is cancel and button 1 is accept in both QVPopupManager prompts; the presses below
    // rely on these indexes.
    auto rate = host::AlertView::visibleAlerts().at(0);
    EXPECT_EQ(rate->title(), "");
    EXPECT_EQ(rate->message(), "Rate us?");
    EXPECT_EQ(rate->buttonTitleAtIndex(0), "Later");
    EXPECT_EQ(rate->buttonTitleAtIndex(1), "Rate");
    rate->dismissWithClickedButtonIndex(1, true);
    EXPECT_EQ(opened(), std::vector<std::string>{"itms-apps://itunes.apple.com/app/id1"});
    EXPECT_EQ(calls, std::vector<std::string>{"accept 1"});

    // The accept callback may be null when cancel is pressed. The count of opened links stays at
    // 1, which shows that cancelling the update opens nothing.
    QVPopupManager::sharedManager().showUpdate(nullptr, [&] { calls.push_back("cancel"); });
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"accept 1", "cancel"}));
    EXPECT_EQ(opened().size(), 1u);

    // With both callbacks null, accepting must still open the link and must skip the missing
    // callback instead of calling it.
    QVPopupManager::sharedManager().showUpdate(nullptr, nullptr);
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(1, true);
    EXPECT_EQ(opened().back(), "https://example.com/update");
}

// The accept callback reports that the button was pressed, not that a page opened. It runs both
// when the link's scheme is turned down and when the platform refuses a valid link.
TEST_F(PromptsTest, ALinkThatIsNotWebOrStoreIsNotOpenedYetAcceptIsCalled) {
    QVInterface::sharedInstance().setComment_download_link("javascript:alert(1)");
    bool accepted = false;
    QVPopupManager::sharedManager().showRate([&] { accepted = true; }, nullptr);
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(1, true);
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(accepted);

    // With this answer the platform refuses the link, yet the link still appears in opened(). That
    // list holds the requests made, not the successes.
    host::Application::shared().setURLOpenAnswer([](const std::string&) { return false; });
    accepted = false;
    QVPopupManager::sharedManager().showUpdate([&] { accepted = true; }, nullptr);
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(1, true);
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/update"});
    EXPECT_TRUE(accepted) << "the platform refusing the link changes nothing";
}

TEST_F(PromptsTest, StartShowsTheVideoOfferTheRatingAndTheUpdateInOrder) {
    host::Analytics::shared().setServedParameter("BeginVideoPush", "1");
    host::Analytics::shared().updateOnlineConfigWithAppkey("");
    QVStartLogic::start();
    EXPECT_EQ(shownMessages(),
              (std::vector<std::string>{"下载广告app立马播放高清视频", "Rate us?", "Update?"}));
    auto offer = host::AlertView::visibleAlerts().at(0);
    EXPECT_EQ(offer->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(offer->buttonTitleAtIndex(1), "去下载");
    // The first start leaves this key true. The last start test shows the other side: a stored
    // false drops the rating prompt.
    EXPECT_TRUE(host::UserDefaults::standard().boolForKey("MAJIA_First"));

    // The key stays set, so the rating prompt comes again.
    for (const auto& alert : host::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, true);
    // The first three alerts were dismissed above, so the list read next holds just what this
    // second start put up.
    QVStartLogic::start();
    EXPECT_EQ(shownMessages(),
              (std::vector<std::string>{"下载广告app立马播放高清视频", "Rate us?", "Update?"}));
}

TEST_F(PromptsTest, TheVideoOffersButtonsAskForTheRewardedOrTheUnsafeInterstitial) {
    host::Analytics::shared().setServedParameter("BeginVideoPush", "1");
    host::Analytics::shared().updateOnlineConfigWithAppkey("");
    QVInterface& c = QVInterface::sharedInstance();
    c.setCtrl_pop_switch(1);
    // Switches off the other networks in both the unsafe and the rewarded chain, leaving the
    // Vungle SDK as the one place where a press can show up.
    for (auto set :
         {&QVInterface::setCtrl_unsafe_admob_pop_switch, &QVInterface::setCtrl_unsafe_unityad_pop_switch,
          &QVInterface::setCtrl_unsafe_mango_pop_switch, &QVInterface::setCtrl_unsafe_left_pop_switch,
          &QVInterface::setEncouraged_ad_strategy_unityad_switch}) {
        (c.*set)(0);
    }
    QVAdManager& manager = QVAdManager::sharedInstance();
    host::ads::VungleSDK& vungle = host::ads::VungleSDK::sharedSDK();

    // The video network serves both kinds; the switches let only one kind reach it.
    struct Row {
        long button;
        int rewardedSwitch, unsafeSwitch;
        bool plays;
    };
    // Button 1 must reach the rewarded chain and button 0 the unsafe one. In row {1, 0, 1, false}
    // the unsafe switch is on but the rewarded one is off, so pressing button 1 plays nothing; {0,
    // 1, 0, false} is the mirror case.
    const Row rows[] = {{1, 1, 0, true}, {1, 0, 1, false}, {0, 0, 1, true}, {0, 1, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "button " << row.button << ", rewarded " << row.rewardedSwitch
                                        << ", unsafe " << row.unsafeSwitch);
        c.setEncouraged_ad_strategy_vungle_switch(row.rewardedSwitch);
        c.setCtrl_unsafe_vungle_pop_switch(row.unsafeSwitch);
        // Assigning a fresh SDK wipes the options recorded for the previous row, so getAd and
        // setPlayable have to come after it.
        vungle = host::ads::VungleSDK();
        manager.adVungle()->getAd();
        vungle.setPlayable(true);

        QVStartLogic::start();
        auto offer = host::AlertView::visibleAlerts().at(0);
        ASSERT_EQ(offer->message(), "下载广告app立马播放高清视频");
        offer->dismissWithClickedButtonIndex(row.button, true);
        EXPECT_EQ(!vungle.lastOptions().empty(), row.plays);
        // Start also raised the rating and update prompts. They are dismissed so that index 0 is
        // the video offer again in the next row.
        for (const auto& alert : host::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, true);
    }
    // The SDK and the configuration outlive this test, so what the rows switched on is switched
    // off again.
    vungle.setPlayable(false);
    c.setEncouraged_ad_strategy_vungle_switch(0);
    c.setCtrl_unsafe_vungle_pop_switch(0);
}

TEST_F(PromptsTest, StartShowsNothingWhileTheReviewIsPendingAndSkipsTheRatingOnceDeclined) {
    host::Analytics::shared().setServedParameter("BeginVideoPush", "1");
    host::Analytics::shared().updateOnlineConfigWithAppkey("");
    QVInterface::sharedInstance().setMarket_reviwed_status(0);
    QVStartLogic::start();
    EXPECT_TRUE(host::AlertView::visibleAlerts().empty());

    QVInterface::sharedInstance().setMarket_reviwed_status(1);
    // The parameter must be exactly "1": "true" does not bring up the offer. With the rating held
    // back by the stored false, the update prompt is the one left.
    host::Analytics::shared().setServedParameter("BeginVideoPush", "true");
    host::Analytics::shared().updateOnlineConfigWithAppkey("");
    host::UserDefaults::standard().setBool("MAJIA_First", false);
    QVStartLogic::start();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"Update?"});
}

// The button order is the reverse of the QVPopupManager prompts: index 0 goes to the review page
// and index 1 just closes the alert. Closing leaves both the saved game_px flag and RQ_App's
// gamePx false, so both must change together on the review path.
TEST_F(PromptsTest, InserAdsOpensTheReviewPageAndSavesThatThePlayerWent) {
    InserAds prompt;
    ASSERT_TRUE(prompt.initAds());
    EXPECT_FALSE(prompt.presenting());
    prompt.present();
    EXPECT_TRUE(prompt.presenting());

    prompt.ppjj();
    auto alert = host::AlertView::visibleAlerts().at(0);
    EXPECT_EQ(alert->message(), "喜欢我们的游戏吗？\n到App Store给游戏5星评价！");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "我要评价");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "知道了");
    alert->dismissWithClickedButtonIndex(1, true);
    EXPECT_FALSE(fern::UserDefault::getInstance()->getBoolForKey("game_px", false));
    EXPECT_FALSE(RQ_App::getInstance()->gamePx);
    EXPECT_TRUE(opened().empty());

    prompt.ppjj();
    host::AlertView::visibleAlerts().at(0)->dismissWithClickedButtonIndex(0, true);
    ASSERT_EQ(opened().size(), 1u);
    // Searching with rfind from position 0 can match only at the start, so a result of 0 means
    // "begins with". The check below ends at "id=" and leaves the application id open.
    EXPECT_EQ(opened()[0].rfind("itms-apps://", 0), 0u);
    EXPECT_NE(opened()[0].find("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="),
              std::string::npos);
    EXPECT_TRUE(fern::UserDefault::getInstance()->getBoolForKey("game_px", false));
    EXPECT_TRUE(RQ_App::getInstance()->gamePx);
}

}  // namespace
