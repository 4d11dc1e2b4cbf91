// The promotion layer's views as a player sees them: drawn over the game's frame, and taking the touches
// that land on them.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/UserDefault.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "game/BridgeFunctions.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/data/Bundle.h"
#include "host/services/GameCenter.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/views/AlertView.h"
#include "host/views/Screen.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "platform/GLView.h"
#include "platform/ios/Application.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "promo/PromoFixture.h"
#include "promo/QVADBannerView.h"
#include "promo/QVADCommon.h"
#include "promo/QVADInterstitial.h"
#include "promo/QVJson.h"
#include "promo/QVAdManager.h"
#include "shell/ios/AppController.h"
#include "shell/ios/GameKitHelper.h"
#include "support/DirectorFixtures.h"
#include "support/GLTestFixture.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"
#include "support/PngPictures.h"
#include "support/TemporaryFolder.h"

namespace {

bool nearRGB(const Pixel& a, const std::uint8_t* b, int tolerance = 3) {
    return std::abs(a.r - b[0]) <= tolerance && std::abs(a.g - b[1]) <= tolerance &&
           std::abs(a.b - b[2]) <= tolerance;
}

Pixel framePixel(int x, int y) {
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// The game's engine application, reduced to what matters here: at launch it asks for the banner, as
// the title scene does.
class BannerAskingApplication : public fern::Application {
public:
    bool applicationDidFinishLaunching() override {
        showBannerAd();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void initGLContextAttrs() override { fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
};

// The whole shell launched on one device, with no maker's server: the configuration is an unreviewed
// one, so the banner asked for is the house banner.
class HouseBannerOnScreen : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host::Device::select(GetParam()));
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        host::Clock::install(&clock);
        ASSERT_TRUE(host::Screen::main().startVideo());
        ASSERT_TRUE(controller.applicationDidFinishLaunchingWithOptions());
        banner = fern_test::decodePng(std::string(FERN_GAME_RES_DIR) + "/banner1@2x.png", bannerWidth,
                                      bannerHeight);
        ASSERT_EQ(bannerWidth, 640u);
    }
    void TearDown() override {
        fern_test::purgeDirector();
        host::Clock::install(nullptr);
    }

    // One pass of the run loop `seconds` after the last: timers, then the engine's frame.
    void pass(double seconds) {
        clock.advance(seconds);
        host::RunLoop::main().step();
    }

    // Whether the banner's picture is on the frame with its top left corner at the screen point
    // (x, y); checked at a few places of the picture (scale 2: one pixel of the picture per pixel).
    bool pictureAt(double x, double y) {
        const int frameHeight = static_cast<int>(host::Screen::main().bounds().size.height * 2);
        const Pixel engine =
            framePixel(static_cast<int>(host::Screen::main().bounds().size.width), frameHeight / 2);
        for (const auto& [px, py] :
             {std::pair{60, 50}, std::pair{200, 30}, std::pair{420, 70}, std::pair{590, 50}}) {
            const Pixel got =
                framePixel(static_cast<int>(x * 2) + px, frameHeight - 1 - (static_cast<int>(y * 2) + py));
            // The picture over the engine's frame, which the middle of the screen shows.
            const std::uint8_t* p = &banner[(static_cast<size_t>(py) * bannerWidth + px) * 4];
            const double a = p[3] / 255.0;
            const std::uint8_t over[3] = {
                static_cast<std::uint8_t>(std::lround(p[0] * a + engine.r * (1 - a))),
                static_cast<std::uint8_t>(std::lround(p[1] * a + engine.g * (1 - a))),
                static_cast<std::uint8_t>(std::lround(p[2] * a + engine.b * (1 - a)))};
            if (!nearRGB(got, over)) return false;
        }
        return true;
    }

    fern_test::TemporaryFolder data;
    host::ManualClock clock;
    BannerAskingApplication application;
    AppController controller;
    std::vector<std::uint8_t> banner;
    unsigned bannerWidth = 0;
    unsigned bannerHeight = 0;
};

TEST_P(HouseBannerOnScreen, ShowsItsPictureAtTheTopCentreHalfASecondAfterLaunch) {
    const host::Size screen = host::Screen::main().bounds().size;
    const double left = (screen.width - 320) / 2;
    pass(0);
    // Where the house banner's facade puts it first: the bottom.
    EXPECT_TRUE(pictureAt(left, screen.height - 50));
    EXPECT_FALSE(pictureAt(left, 0));

    pass(0.5);
    EXPECT_TRUE(pictureAt(left, 0));
    EXPECT_FALSE(pictureAt(left, screen.height - 50));
    // Beside it, the engine's frame.
    if (left >= 1) {
        const int frameHeight = static_cast<int>(screen.height * 2);
        const Pixel engine = framePixel(static_cast<int>(screen.width), frameHeight / 2);
        EXPECT_EQ(framePixel(static_cast<int>(left * 2) - 2, frameHeight - 50), engine);
        EXPECT_EQ(framePixel(static_cast<int>((left + 320) * 2) + 1, frameHeight - 50), engine);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HouseBannerOnScreen, ::testing::Values("iphone5", "ipad"));

constexpr Pixel kMagenta{255, 0, 255, 255};

// The engine's GL view filling the key window of a 320 x 568 phone at scale 2, as the root view
// controller's view; the engine's frame is plain blue.
class GameUnderOverlays : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        host::Clock::install(&clock);
        fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
        fern::GLViewImpl::convertAttrs();
        auto surface = FernEAGLView::viewWithFrame({{0, 0}, {320, 568}}, fern::GLViewImpl::_pixelFormat,
                                                   fern::GLViewImpl::_depthFormat, false, false, 0);
        ASSERT_NE(surface, nullptr);
        surface->setContentScaleFactor(2);
        eaglView = surface.get();
        glView = fern::GLViewImpl::createWithEAGLView(eaglView);
        glView->retain();
        fern::Director::getInstance()->setOpenGLView(glView);
        root.setView(std::move(surface));
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        eaglView->layoutIfNeeded();

        listener = fern::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](fern::Touch*, fern::Event*) {
            ++gameTouches;
            return true;
        };
        fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        fern_test::purgeDirector();
        glView->release();
        host::Clock::install(nullptr);
        PromoFixture::TearDown();
    }

    // Lets `seconds` pass: the timers due fire, then the main queue runs.
    void pass(double seconds) {
        clock.advance(seconds);
        host::RunLoop::main().fireTimers();
        host::RunLoop::main().drainMainQueue();
    }
    // Lets a presentation or dismissal run to its end.
    void endTransition() { pass(0.3); }
    // Puts the in-house banner over the game's view and waits for its picture; false when none comes.
    bool showBanner(QVADBannerView& banner) {
        banner.setAdUnitID("unit-b");
        eaglView->addSubview(banner);
        banner.loadRequest(QVADRequest::request());
        return fern_test::runMainQueueUntil([&] {
            return banner.button() && banner.button()->backgroundImageForState(host::ControlState::Normal);
        });
    }

    // The server's house ads: one banner and one interstitial, each a green picture and a link.
    void scriptHouseAds(const nlohmann::json& bannerID, const std::string& bannerLink,
                        const std::string& popLink) {
        script("/ao2/u3d_adapi.php",
               {200, "text/html",
                nlohmann::json{{"ctrl_left_banner_list_url", server.url("/banner_list")},
                               {"ctrl_left_pop_list_url", server.url("/pop_list")}}
                    .dump()});
        script("/banner_list", {200, "text/html",
                                R"({"status":0,"timer":30,"data":{"list":[{"banner_id":)" + bannerID.dump() +
                                    R"(,"ctrl_recommend_banner_640x100":")" + server.url("/img/banner.png") +
                                    R"(","ctrl_recommend_url":")" + bannerLink + R"("}]}})"});
        script("/img/banner.png", {200, "image/png", fern_test::solidPng(640, 100, kGreen)});
        script("/pop_list",
               {200, "text/html",
                R"({"status":0,"data":{"list":[{"pop_id":"p1","ctrl_recommend_pop_640x1136":")" +
                    server.url("/img/pop.png") + R"(","ctrl_recommend_url":")" + popLink + R"("}]}})"});
        script("/img/pop.png", {200, "image/png", fern_test::solidPng(640, 1136, kGreen)});
    }
    // The clicks on the ad that reached the event log.
    int clicksOn(const nlohmann::json& adID) {
        int clicks = 0;
        for (const std::string& target : targetsOf("/ao2/u3d_useradlog.php")) {
            auto content = QVJson::parse(queryValue(target, "content"));
            clicks += content && content->value("action", "") == "点击" && (*content)["ad_id"] == adID;
        }
        return clicks;
    }

    void frame() {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glView->swapBuffers();
    }
    // The pixel under a screen point.
    static Pixel at(double x, double y) {
        return framePixel(static_cast<int>(x * 2), 1135 - static_cast<int>(y * 2));
    }

    // A finger tap at the screen point (x, y), delivered as the platform delivers it.
    void tap(double x, double y) {
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.touchId = 5;
            event.tfinger.fingerId = 1;
            event.tfinger.x = static_cast<float>(x / 320);
            event.tfinger.y = static_cast<float>(y / 568);
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        host::RunLoop::main().processEvents();
    }

    host::ManualClock clock;
    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
    FernEAGLView* eaglView = nullptr;
    fern::GLViewImpl* glView = nullptr;
    fern::EventListenerTouchOneByOne* listener = nullptr;
    int gameTouches = 0;
};

TEST_F(GameUnderOverlays, TheInterstitialCoversTheScreenAndItsCloseButtonClosesItWithoutTheGameHearing) {
    folder.write("QuorvaneAdsSDK.bundle/QVAD_close.png", fern_test::solidPng(80, 80, kMagenta));
    script("/ao2/u3d_adapi.php",
           {200, "text/html", nlohmann::json{{"ctrl_left_pop_list_url", server.url("/pop_list")}}.dump()});
    script(
        "/pop_list",
        {200, "text/html",
         R"({"status":0,"data":{"list":[{"pop_id":"p1","list_id":"L","update_increase":"1","event_id":"e",)"
         R"("ctrl_recommend_pop_640x1136":")" +
             server.url("/img/pop.png") + R"(","ctrl_recommend_url":"http://example.com/app"}]}})"});
    script("/img/pop.png", {200, "image/png", fern_test::solidPng(640, 1136, kGreen)});

    QVADInterstitial ad("unit-i", "插页广告");
    ad.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return ad.isReady(); }));
    frame();
    EXPECT_EQ(at(160, 284), kBlue);

    ad.presentFromRootViewController(&root);
    endTransition();
    ASSERT_TRUE(ad.hasBeenUsed());
    frame();
    for (const auto& [x, y] : {std::pair{1.0, 1.0}, std::pair{160.0, 284.0}, std::pair{319.0, 567.0},
                               std::pair{319.0, 1.0}, std::pair{1.0, 567.0}, std::pair{60.0, 60.0}}) {
        EXPECT_EQ(at(x, y), kGreen) << x << "," << y;
    }
    // The close button: 40 x 40 points at (15, 15).
    EXPECT_EQ(at(16, 16), kMagenta);
    EXPECT_EQ(at(54, 54), kMagenta);
    EXPECT_EQ(at(14, 35), kGreen);
    EXPECT_EQ(at(56, 35), kGreen);

    tap(35, 35);
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    endTransition();
    frame();
    EXPECT_EQ(at(160, 284), kBlue);
    EXPECT_EQ(at(35, 35), kBlue);

    // With the interstitial gone, the same place is the game's.
    tap(35, 35);
    EXPECT_EQ(gameTouches, 1);
}

TEST_F(GameUnderOverlays, AfterTheLeaderboardIsClosedWithDoneTheNextInterstitialAppears) {
    folder.write("QuorvaneAdsSDK.bundle/QVAD_close.png", fern_test::solidPng(80, 80, kMagenta));
    script("/ao2/u3d_adapi.php",
           {200, "text/html", nlohmann::json{{"ctrl_left_pop_list_url", server.url("/pop_list")}}.dump()});
    script("/pop_list",
           {200, "text/html",
            R"({"status":0,"data":{"list":[{"pop_id":"p1","ctrl_recommend_pop_640x1136":")" +
                server.url("/img/pop.png") + R"(","ctrl_recommend_url":"http://example.com/app"}]}})"});
    script("/img/pop.png", {200, "image/png", fern_test::solidPng(640, 1136, kGreen)});
    QVADInterstitial ad("unit-i", "插页广告");
    ad.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return ad.isReady(); }));

    GameKitHelper::sharedHelper().authenticateLocalPlayer();
    ASSERT_TRUE(fern_test::runMainQueueUntil([] { return host::GameCenter::shared().isAuthenticated(); }));
    // RANKS.
    showGameCenterLeaderboard();
    auto* leaderboard = dynamic_cast<host::LeaderboardViewController*>(root.presentedViewController());
    ASSERT_NE(leaderboard, nullptr);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return !leaderboard->note().empty(); }));
    endTransition();
    frame();
    const Pixel white{255, 255, 255, 255};
    EXPECT_EQ(at(160, 300), white);
    EXPECT_EQ(at(319, 567), white);

    // Done, where it is drawn.
    const host::Point done = fern_test::middleInWindow(leaderboard->doneButton());
    EXPECT_GT(done.x, 250);
    EXPECT_LT(done.y, 64);
    tap(done.x, done.y);
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    endTransition();
    frame();
    EXPECT_EQ(at(160, 300), kBlue);

    ad.presentFromRootViewController(&root);
    endTransition();
    ASSERT_TRUE(ad.hasBeenUsed());
    frame();
    EXPECT_EQ(at(160, 300), kGreen);
    EXPECT_EQ(at(35, 35), kMagenta);
    tap(35, 35);
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST_F(GameUnderOverlays, ASecondQuickTapOnDoneOrOnTheCloseButtonDoesNotReachTheBannerUnderIt) {
    folder.write("QuorvaneAdsSDK.bundle/QVAD_close.png", fern_test::solidPng(80, 80, kMagenta));
    scriptHouseAds(7, "http://example.com/a", "http://example.com/app");
    host::Application::shared().setURLOpenAnswer([](const std::string&) { return true; });

    // The house banner along the top of the screen, under Done and under the close button.
    QVADBannerView banner(QVADAdSize{{0, 0}, 1});
    ASSERT_TRUE(showBanner(banner));
    QVADInterstitial ad("unit-i", "插页广告");
    ad.loadRequest(QVADRequest::request());
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return ad.isReady(); }));
    GameKitHelper::sharedHelper().authenticateLocalPlayer();
    ASSERT_TRUE(fern_test::runMainQueueUntil([] { return host::GameCenter::shared().isAuthenticated(); }));
    const std::size_t opened = host::Application::shared().openedURLs().size();

    // RANKS, then Done tapped twice, 150 ms apart.
    showGameCenterLeaderboard();
    auto* leaderboard = dynamic_cast<host::LeaderboardViewController*>(root.presentedViewController());
    ASSERT_NE(leaderboard, nullptr);
    endTransition();
    const host::Point done = fern_test::middleInWindow(leaderboard->doneButton());
    ASSERT_LT(done.y, 50);
    tap(done.x, done.y);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    pass(0.15);
    tap(done.x, done.y);
    EXPECT_EQ(host::Application::shared().openedURLs().size(), opened);
    endTransition();

    // The interstitial, closed with two taps 150 ms apart.
    ad.presentFromRootViewController(&root);
    endTransition();
    ASSERT_NE(root.presentedViewController(), nullptr);
    tap(35, 35);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    pass(0.15);
    tap(35, 35);
    EXPECT_EQ(host::Application::shared().openedURLs().size(), opened);
    EXPECT_EQ(gameTouches, 0);

    // Once the screen has gone, the banner takes its taps again: its one click is the only one logged.
    endTransition();
    tap(35, 35);
    ASSERT_EQ(host::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(host::Application::shared().openedURLs().back(), "http://example.com/a");
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return clicksOn(7) >= 1; }, 5.0));
    fern_test::runMainQueueFor(0.1);
    EXPECT_EQ(clicksOn(7), 1);
    host::Application::shared().setURLOpenAnswer(nullptr);
}

// A double tap on a house ad opens its link once and logs one click: the link sends the game away, and
// the second tap, 150 ms later, reaches nothing. A tap once the game is back opens the link again.
TEST_F(GameUnderOverlays, ADoubleTapOnAHouseAdOpensItsLinkOnceAndLogsOneClick) {
    scriptHouseAds("b7", "http://example.com/banner", "http://example.com/pop");
    host::Application::shared().setURLOpenAnswer([](const std::string&) { return true; });
    const auto linksTo = [](const std::string& url) {
        const auto& opened = host::Application::shared().openedURLs();
        return std::count(opened.begin(), opened.end(), url);
    };

    // The lists of this test's server, whatever addresses an earlier test left.
    bool addressesKnown = false;
    QVADCommon::requestApiSuccess([&](const auto&, const auto&, const auto&) { addressesKnown = true; },
                                  nullptr);
    ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return addressesKnown; }));

    QVADBannerView banner(QVADAdSize{{0, 0}, 1});
    QVADInterstitial ad("unit-i", "插页广告");
    const struct {
        const char* what;
        std::function<void()> show;
        host::Point picture;
        std::string adID;
        std::string link;
    } cases[] = {
        {"the banner",
         [&] { ASSERT_TRUE(showBanner(banner)); },
         {160, 25},
         "b7",
         "http://example.com/banner"},
        {"the interstitial",
         [&] {
             ad.loadRequest(QVADRequest::request());
             ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return ad.isReady(); }));
             ad.presentFromRootViewController(&root);
             endTransition();
         },
         {160, 284},
         "p1",
         "http://example.com/pop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        tap(c.picture.x, c.picture.y);
        pass(0.15);
        tap(c.picture.x, c.picture.y);
        EXPECT_EQ(linksTo(c.link), 1);
        ASSERT_TRUE(fern_test::runMainQueueUntil([&] { return clicksOn(c.adID) >= 1; }, 5.0));
        fern_test::runMainQueueFor(0.1);
        EXPECT_EQ(clicksOn(c.adID), 1);

        pass(host::Application::kLinkOpeningSeconds);
        tap(c.picture.x, c.picture.y);
        EXPECT_EQ(linksTo(c.link), 2);
        pass(host::Application::kLinkOpeningSeconds);
    }
    EXPECT_EQ(gameTouches, 0);
    host::Application::shared().setURLOpenAnswer(nullptr);
}

TEST_F(GameUnderOverlays, APushedMessageIsDrawnOverTheRunningGameAndATapAnswersIt) {
    fern::UserDefault::getInstance()->setStringForKey("push_content", "New levels!");
    showPushOther();
    ASSERT_EQ(host::AlertView::visibleAlerts().size(), 1u);
    const std::shared_ptr<host::AlertView> alert = host::AlertView::visibleAlerts()[0];
    // Frame after frame, the game under the dimmed screen and the alert's box in the middle.
    const std::uint8_t dimmedBlue[3] = {0, 0, 153};
    const std::uint8_t box[3] = {247, 247, 247};
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(nearRGB(at(5, 5), dimmedBlue)) << at(5, 5);
        EXPECT_TRUE(nearRGB(at(40, 284), box)) << at(40, 284);
    }
    tap(5, 5);
    EXPECT_EQ(gameTouches, 0);
    EXPECT_TRUE(alert->isVisible());

    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "取消"));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(gameTouches, 0);
    frame();
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(40, 284), kBlue);
    endTransition();
    tap(5, 5);
    EXPECT_EQ(gameTouches, 1);
}

TEST_F(GameUnderOverlays, TheInHouseBannerShowsItsFetchedPictureOverItsBackgroundAndATapOpensItsLink) {
    folder.write("QuorvaneAdsSDK.bundle/QVAD_bg.png", fern_test::solidPng(640, 100, kMagenta));
    script(
        "/ao2/u3d_adapi.php",
        {200, "text/html", nlohmann::json{{"ctrl_left_banner_list_url", server.url("/banner_list")}}.dump()});
    script("/banner_list",
           {200, "text/html",
            R"({"status":0,"timer":30,"data":{"list":[{"banner_id":7,"list_id":"L","update_increase":1,)"
            R"("event_id":"e","ctrl_recommend_banner_640x100":")" +
                server.url("/img/banner.png") + R"(","ctrl_recommend_url":"http://example.com/a"}]}})"});
    // The picture's left half is clear: the background shows through there.
    script("/img/banner.png", {200, "image/png", fern_test::pngPicture(640, 100, [](unsigned x, unsigned) {
                                   return x < 320 ? Pixel{} : kGreen;
                               })});
    host::Application::shared().setURLOpenAnswer([](const std::string&) { return true; });

    QVADBannerView banner(QVADAdSize{{0, 0}, 1});
    ASSERT_TRUE(showBanner(banner));
    frame();
    EXPECT_EQ(at(40, 25), kMagenta);
    EXPECT_EQ(at(280, 25), kGreen);
    EXPECT_EQ(at(160, 60), kBlue);

    tap(280, 25);
    EXPECT_EQ(gameTouches, 0);
    EXPECT_EQ(host::Application::shared().openedURLs().back(), "http://example.com/a");
    // Once the game is back from the link, a tap beside the banner is the game's.
    pass(host::Application::kLinkOpeningSeconds);
    tap(160, 300);
    EXPECT_EQ(gameTouches, 1);
    host::Application::shared().setURLOpenAnswer(nullptr);
}

}  // namespace
