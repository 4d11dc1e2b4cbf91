// The network facades over the scripted ad clients: what they post, load and show, and the house banner.

#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/services/AdClients.h"
#include "host/app/Application.h"
#include "host/data/Bundle.h"
#include "host/app/ManualClock.h"
#include "host/app/NotificationCenter.h"
#include "host/net/Reachability.h"
#include "host/app/RunLoop.h"
#include "promo/AdDummyImp.h"
#include "promo/AdMobImp.h"
#include "promo/AdMogoImp.h"
#include "promo/AdUnityImp.h"
#include "promo/AdVungleImp.h"
#include "promo/QVSettings.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using Posted = std::vector<std::pair<std::string, std::string>>;

// Records the three facade notifications with their "AdType", in the order they are posted.
class FacadeNotifications : public ::testing::Test {
protected:
    // The three names are registered under the same observer, this fixture, which lets one
    // removeObserver call drop them together.
    void SetUp() override {
        for (const char* name : {kQVInterstitialPresentNotification, kQVInterstitialFinishNotification,
                                 kQVInterstitialFailureNotification}) {
            host::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const host::Notification& n) {
                    // A failure here leaves just the callback, not the test. The cast below needs
                    // the type to be stored as a std::string; any other type, a const char*
                    // included, makes it throw.
                    ASSERT_EQ(n.userInfo.size(), 1u);
                    posted.emplace_back(n.name, std::any_cast<std::string>(n.userInfo.at(kQVAdTypeKey)));
                });
        }
    }
    // The observer goes first, then the main queue runs briefly. Work a test left queued is
    // thereby used up before the next test, and what it posts no longer reaches this fixture's
    // list.
    void TearDown() override {
        host::NotificationCenter::defaultCenter().removeObserver(this);
        fern_test::runMainQueueFor(0.01);
    }

    static std::pair<std::string, std::string> present(const char* type) {
        return {kQVInterstitialPresentNotification, type};
    }
    static std::pair<std::string, std::string> finish(const char* type) {
        return {kQVInterstitialFinishNotification, type};
    }
    static std::pair<std::string, std::string> failure(const char* type) {
        return {kQVInterstitialFailureNotification, type};
    }

    // Gives the facades a window to present in; the AdMob banner is expected in its root view.
    fern_test::PresentingWindow window;
    // Grows until a test clears it, so an expected list covers everything posted since the last
    // clear.
    Posted posted;
};

TEST_F(FacadeNotifications, AWatchedVideoIsReportedFinishedOnlyAndASkippedOneFailed) {
    AdUnityImp unity(nullptr, {{"appID", "game-1"}});
    unity.getAd();
    // The client is a process-wide instance: what the test scripts on it is what the facade sees.
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    EXPECT_EQ(client.gameId(), "game-1");
    EXPECT_FALSE(client.debugMode());
    EXPECT_FALSE(client.testMode());

    // Before the first fetch: one failure, nothing shown.
    client.setCanShow(true);
    // The client already says it can show, yet the facade must wait for the fetch to complete.
    unity.showInterstitial();
    EXPECT_EQ(posted, (Posted{failure("unity")}));
    EXPECT_EQ(client.showCount(), 0);

    posted.clear();
    client.completeFetch();
    unity.showInterstitial();
    // The argument tells whether the video was skipped. A watched one posts its finish, and hiding
    // it afterwards must not add a second result.
    client.completeVideo(false);
    client.hideVideo();
    EXPECT_EQ(posted, (Posted{present("unity"), finish("unity")}));

    posted.clear();
    unity.showInterstitial();
    client.completeVideo(true);
    client.hideVideo();
    EXPECT_EQ(posted, (Posted{present("unity"), failure("unity")}));

    posted.clear();
    unity.showInterstitial();
    // Hidden with no completion at all, which counts as a failure just like a skipped video.
    client.hideVideo();
    EXPECT_EQ(posted, (Posted{present("unity"), failure("unity")}));
}

TEST_F(FacadeNotifications, TheAdMobFacadeReloadsItsInterstitialAndPlacesItsBannerHidden) {
    AdMobImp mob(nullptr, {{"bannerID", "b-1"}, {"initerialID", "i-1"}});
    // The counter is static and may already have been raised by other tests, so the checks compare
    // against its value at this point.
    const int loadsBefore = host::ads::Interstitial::loadsStarted;
    mob.getAd();
    ASSERT_NE(mob.bannerView(), nullptr);
    EXPECT_TRUE(mob.bannerView()->isHidden());
    EXPECT_EQ(mob.testDevices().size(), 7u);
    EXPECT_EQ(mob.testDevices().front(), "Simulator");
    EXPECT_EQ(mob.gadinterstitial()->adUnitID(), "i-1");
    EXPECT_EQ(host::ads::Interstitial::loadsStarted, loadsBefore + 1);

    // Nothing ready: no notification, one new load (and the failed load posts a failure).
    fern_test::runMainQueueFor(0.01);
    EXPECT_EQ(posted, (Posted{failure("admob")}));
    posted.clear();
    // With nothing loaded, the call turns into a request for an ad: the second load after the one
    // made by getAd. Its result arrives through the main queue, so the list is still empty
    // straight after the call.
    mob.showInterstitial();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(host::ads::Interstitial::loadsStarted, loadsBefore + 2);

    host::ads::Interstitial::fills = true;
    // Again nothing is ready, so this starts the third load. The queue has to run before that ad
    // counts as loaded and the next call can present it.
    mob.showInterstitial();
    fern_test::runMainQueueFor(0.01);
    ASSERT_TRUE(mob.isInterstitialLoaded());
    mob.showInterstitial();
    EXPECT_EQ(posted, (Posted{present("admob")}));
    mob.gadinterstitial()->close();
    EXPECT_EQ(posted, (Posted{present("admob"), finish("admob")}));
    // One load from getAd, two from the calls that found nothing ready, and a fourth by the time
    // the shown ad has closed. The single live interstitial shows that the replaced ones have been
    // let go.
    EXPECT_EQ(host::ads::Interstitial::loadsStarted, loadsBefore + 4);
    EXPECT_EQ(host::ads::Interstitial::live().size(), 1u);

    // A received banner sits on the bottom edge, centred, and stays hidden until shown.
    host::ads::BannerView::fills = true;
    mob.requestBanner();
    fern_test::runMainQueueFor(0.01);
    host::View* banner = mob.bannerView();
    EXPECT_EQ(banner->superview(), window.root.view());
    EXPECT_DOUBLE_EQ(banner->center().x, 160);
    // Adding the height to the origin checks the bottom edge, 568, whatever the height of the
    // banner.
    EXPECT_DOUBLE_EQ(banner->frame().origin.y + banner->frame().size.height, 568);
    EXPECT_TRUE(banner->isHidden());
    mob.showBanner();
    EXPECT_FALSE(banner->isHidden());
}

TEST_F(FacadeNotifications, TheMediationInterstitialCountsAsLoadedWheneverTheInternetIsReachable) {
    using Status = host::Reachability::NetworkStatus;
    host::Reachability& reachability = host::Reachability::reachabilityForInternetConnection();
    AdMogoImp mogo(nullptr, {{"phoneID", "phone-key"}, {"padID", "pad-key"}});
    mogo.getAd();
    // Both keys are supplied, and the facade must pick the one for the phone.
    EXPECT_EQ(mogo.key(), "phone-key");
    EXPECT_EQ(mogo.adBannerType(), 1);
    EXPECT_TRUE(mogo.bannerView()->isHidden());
    // The client holds no ad; only the route counts.
    const std::pair<Status, bool> rows[] = {
        {Status::ReachableViaWiFi, true}, {Status::ReachableViaWWAN, true}, {Status::NotReachable, false}};
    for (const auto& [status, loaded] : rows) {
        SCOPED_TRACE(static_cast<int>(status));
        reachability.setStatus(status);
        EXPECT_EQ(mogo.isInterstitialLoaded(), loaded);
    }
    host::ads::MogoInterstitial::fills = true;
    // The status is still NotReachable from the last row, so an ad on offer makes no difference
    // either.
    EXPECT_FALSE(mogo.isInterstitialLoaded());
    reachability.setStatus(Status::ReachableViaWiFi);
    mogo.showInterstitial();
    mogo.adsMoGoInterstitial()->close();
    EXPECT_EQ(posted, (Posted{present("mogo"), finish("mogo")}));
    // The reachability object is shared, so the scripted status is withdrawn for the tests that
    // follow.
    host::Reachability::reachabilityForInternetConnection().setStatus(std::nullopt);
}

TEST_F(FacadeNotifications, TheSecondVideoNetworkTellsFinishedFromClosedEarly) {
    AdVungleImp vungle(nullptr, {{"appID", "v-1"}});
    vungle.getAd();
    host::ads::VungleSDK& client = host::ads::VungleSDK::sharedSDK();
    EXPECT_EQ(client.appId(), "v-1");
    EXPECT_FALSE(vungle.isInterstitialLoaded());
    // Unlike the Unity facade before its fetch, this one posts nothing when it has no ad to show.
    vungle.showInterstitial();
    EXPECT_TRUE(posted.empty());

    client.setPlayable(true);
    vungle.showInterstitial();
    // The options are those of the last play call, so this can be read only after an ad was shown.
    EXPECT_EQ(std::any_cast<std::string>(
                  client.lastOptions().at(host::ads::kVunglePlayAdOptionKeyIncentivizedAlertTitleText)),
              "注意!");
    client.closeAd(false, false);
    vungle.showInterstitial();
    client.closeAd(true, true);
    EXPECT_EQ(posted, (Posted{present("vungle"), failure("vungle"), present("vungle"), finish("vungle")}));
}

TEST_F(FacadeNotifications, TheHouseBannerTakesTurnsEvery30SecondsAndOpensThePromotionPage) {
    fern_test::TemporaryFolder resources;
    for (const char* name : {"banner1.png", "banner2.png"}) {
        std::ofstream(resources.path() + "/" + name, std::ios::binary) << fern_test::pngFile(320, 50);
    }
    // Must come before the facade is created, as the banner takes its images from this folder.
    host::Bundle::main().setResourcePath(resources.path());
    host::ManualClock clock;
    // Installed before the banner exists, so that its 30-second timer follows the manual clock.
    // The inner scope destroys the facade while that clock is still in place.
    host::Clock::install(&clock);
    {
        AdDummyImp dummy;
        dummy.getAd();
        // The facade hands out a plain view; the unchecked cast relies on the house banner being a
        // QVDummyBanner.
        auto* banner = static_cast<QVDummyBanner*>(dummy.bannerView());
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isHidden());
        EXPECT_DOUBLE_EQ(banner->center().x, 160);
        // The banner is 50 points high, so resting on the bottom edge puts its centre 25 above
        // 568.
        EXPECT_DOUBLE_EQ(banner->center().y, 568 - 25);
        ASSERT_EQ(banner->images().size(), 2u);
        ASSERT_TRUE(banner->images()[0] && banner->images()[1]);
        host::Button* button = banner->button();
        EXPECT_NE(button->backgroundImageForState(host::ControlState::Normal), nullptr);
        clock.advance(30);
        // Moving the clock does not run the timers by itself. The first turn shows the second
        // image, and the turn after it wraps round to the first.
        host::RunLoop::main().fireTimers();
        EXPECT_EQ(button->backgroundImageForState(host::ControlState::Normal), banner->images()[1]);
        clock.advance(30);
        host::RunLoop::main().fireTimers();
        EXPECT_EQ(button->backgroundImageForState(host::ControlState::Normal), banner->images()[0]);

        // The application keeps its list of opened links across tests, so the count is compared
        // with the one before the tap.
        const size_t opened = host::Application::shared().openedURLs().size();
        button->touchesEnded({{1, {10, 10}}});
        ASSERT_EQ(host::Application::shared().openedURLs().size(), opened + 1);
        EXPECT_EQ(host::Application::shared().openedURLs().back(),
                  QVSettings::shared().configurationServer() + "/q3/index.html");
        // A larger frame centres the button.
        QVDummyBanner wide({{0, 0}, {400, 60}});
        // The button keeps its 320 x 50 size: (400 - 320) / 2 = 40 across and (60 - 50) / 2 = 5
        // down.
        EXPECT_DOUBLE_EQ(wide.button()->frame().origin.x, 40);
        EXPECT_DOUBLE_EQ(wide.button()->frame().origin.y, 5);
    }
    // The clock is a local of this test, so the global pointer to it must be cleared before it
    // goes out of scope.
    host::Clock::install(nullptr);
}

}  // namespace
