/*
 * Runs the shell's whole start-up inside the test process and checks which steps are done by which
 * moment. Two probes take the same snapshot of the shell: the local configuration server's
 * handler, while the download is still being waited for, and the engine application's launch
 * callback. The tests pair launch() with a good reply, a refusal, nonsense or a stall, and tell
 * from the stored or replied values which configuration won. Settings, analytics, director, clock
 * and device version are shared by the process, so what a test changes there must be in place
 * before launch().
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Director.h"
#include "game/BridgeFunctions.h"
#include "host/services/Analytics.h"
#include "host/app/Application.h"
#include "host/app/Device.h"
#include "host/gl/GLLayer.h"
#include "host/services/GameCenter.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"
#include "host/data/UserDefaults.h"
#include "host/views/Window.h"
#include "platform/GLView.h"
#include "platform/ios/Application.h"
#include "platform/ios/FernEAGLView.h"
#include "promo/QVAdManager.h"
#include "promo/QVInterface.h"
#include "promo/QVSettings.h"
#include "shell/ios/AppController.h"
#include "shell/ios/GameKitHelper.h"
#include "support/DirectorFixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryFolder.h"

namespace {

// What the shell had done at one moment of its start-up.
struct Progress {
    bool windowKeyAndVisible = false;
    bool adManagerHasReplyIDs = false;
    bool analyticsStarted = false;
    std::string analyticsKey;
    bool bannerTimerRunning = false;
    bool gameServiceDelegateSet = false;
    bool statusBarHidden = false;
    bool directorHasTheShellsView = false;
};

// The engine application of these tests: its launch notes how far the shell had come.
class ObservingApplication : public fern::Application {
public:
    // May stay empty, and the launch is then only recorded. SetUp puts the snapshot here.
    std::function<void()> onLaunch;
    // Kept in order of arrival, so one comparison shows a hook that is missing, repeated or out of
    // turn.
    std::vector<std::string> calls;

    // Runs while the shell is still inside its own start-up, so a step the shell took only after
    // the engine's launch would be missing from the snapshot.
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        if (onLaunch) onLaunch();
        return true;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void initGLContextAttrs() override {
        calls.push_back("attributes");
        fern::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    }
};

class AppControllerStartup : public ::testing::Test {
protected:
    // The members are already built here: the controller is constructed before the environment
    // names the data folder, and launch() runs after it. setenv copies the path, so the string
    // need not outlive the call.
    void SetUp() override {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(host::Screen::main().startVideo());
        application.onLaunch = [this] { atLaunch = snapshot(); };
    }
    // The director is one object for the whole process, so a view left in it would meet the next
    // test.
    void TearDown() override {
        fern_test::purgeDirector();
        host::Clock::install(nullptr);
    }

    // The configuration server answers `reply` to the configuration download, noting how far the shell
    // had come when it asked.
    void serveConfiguration(const std::string& reply) {
        // The reply is captured by value because the handler runs after this function has
        // returned, when a reference to the argument would dangle.
        server.server().Get(QVInterface::kConfigurationPath,
                            [this, reply](const httplib::Request&, httplib::Response& response) {
                                // The main thread waits for this answer, so its state holds still.
                                {
                                    // The handler runs on a server thread and writes members of
                                    // the fixture. The lock ends before the reply is set, as the
                                    // reply belongs to this request alone.
                                    std::lock_guard<std::mutex> lock(mutex);
                                    atDownload = snapshot();
                                    // The count tells a reply that was fetched and turned down
                                    // from one that was never asked for.
                                    downloads++;
                                }
                                response.set_content(reply, "application/json");
                            });
        // Started only once the handler is in place, so the first request finds it. The settings
        // then get the address of the running server.
        server.start();
        QVSettings::shared().setConfigurationServer(server.url(""));
    }

    // Only reads state. Each pointer is tested before use, so a window, timer or view that does
    // not exist yet counts as false, which is what the early snapshot expects.
    Progress snapshot() {
        Progress p;
        host::Window* key = host::Window::keyWindow();
        p.windowKeyAndVisible = key && key == controller.window() && key->isVisible();
        p.analyticsStarted = host::Analytics::shared().isStarted();
        p.analyticsKey = host::Analytics::shared().appKey();
        p.bannerTimerRunning = controller.timer() && controller.timer()->isValid();
        p.gameServiceDelegateSet = GameKitHelper::sharedHelper().delegate() == &controller;
        p.statusBarHidden = host::Application::shared().isStatusBarHidden();
        fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
        // Compares the view objects themselves: another view of the same size would not pass.
        p.directorHasTheShellsView = glview && controller.viewController() &&
                                     glview->getEAGLView() == controller.viewController()->view();
        return p;
    }

    // Seconds the start-up took.
    double launch() {
        // The steady clock measures real time, also in a test that installs a manual clock for the
        // host.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(controller.applicationDidFinishLaunchingWithOptions());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The values differ from the REPLY ones, so the key seen at launch names its source. Must be
    // called before launch(), which reads them.
    static void storeEarlierConfiguration() {
        host::UserDefaults::standard().setObject("umeng_code", host::PlistValue(std::string("STORED-KEY")));
        host::UserDefaults::standard().setObject("ctrl_admob_banner_id",
                                                 host::PlistValue(std::string("STORED-ID")));
    }

    // Members are destroyed in reverse order: the controller goes before the application, and the
    // data folder outlasts both.
    fern_test::TemporaryFolder data;
    fern_test::LocalHttpServer server;
    ObservingApplication application;
    AppController controller;
    std::mutex mutex;
    Progress atDownload;
    int downloads = 0;
    Progress atLaunch;
};

TEST_F(AppControllerStartup, RunsInOrderWithTheConfigurationStoredBeforeItsReaders) {
    serveConfiguration(
        R"({"umeng_code":"REPLY-KEY","umeng_Channel":"ch","ctrl_admob_banner_id":"REPLY-ID"})");
    launch();

    // The download came after the window was up and before everything that reads the configuration.
    ASSERT_EQ(downloads, 1);
    // Together these lines place the download between two steps: the window is already up, while
    // analytics, timer, game service delegate, status bar and GL view are still untouched.
    EXPECT_TRUE(atDownload.windowKeyAndVisible);
    EXPECT_FALSE(atDownload.analyticsStarted);
    EXPECT_FALSE(atDownload.bannerTimerRunning);
    EXPECT_FALSE(atDownload.gameServiceDelegateSet);
    EXPECT_FALSE(atDownload.statusBarHidden);
    EXPECT_FALSE(atDownload.directorHasTheShellsView);

    // By the engine's launch, all of it had happened, with the reply's values.
    EXPECT_EQ(application.calls, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_TRUE(atLaunch.analyticsStarted);
    EXPECT_EQ(atLaunch.analyticsKey, "REPLY-KEY");
    EXPECT_EQ(host::Analytics::shared().channelId(), "ch");
    // Read after the launch, as this value is not part of the snapshot.
    EXPECT_EQ(QVAdManager::sharedInstance().adMob()->infoDic().at("bannerID"), "REPLY-ID");
    EXPECT_TRUE(atLaunch.bannerTimerRunning);
    // The banner test below steps its clock by this half second.
    EXPECT_DOUBLE_EQ(controller.timer()->interval(), 0.5);
    EXPECT_TRUE(atLaunch.gameServiceDelegateSet);
    EXPECT_TRUE(atLaunch.statusBarHidden);
    EXPECT_TRUE(atLaunch.directorHasTheShellsView);

    // The GL view: the game's formats, one touch at a time, the controller's view, the window's root.
    auto* eaglView = static_cast<FernEAGLView*>(controller.viewController()->view());
    EXPECT_EQ(eaglView->pixelFormat(), host::GLLayer::kColorFormatRGBA8);
    EXPECT_EQ(eaglView->depthFormat(), 0x88F0u);
    EXPECT_FALSE(eaglView->multiSampling());
    EXPECT_FALSE(eaglView->isMultipleTouchEnabled());
    EXPECT_TRUE(controller.viewController()->wantsFullScreenLayout());
    EXPECT_EQ(controller.window()->rootViewController(), controller.viewController());
    // The frame size is in pixels: a screen 320 points wide at scale 2 gives 640.
    EXPECT_EQ(fern::Director::getInstance()->getOpenGLView()->getFrameSize().width, 640);

    // The sign-in answer arrives on the main queue, and the main loop draws frames.
    for (int i = 0; i < 3; ++i) host::RunLoop::main().step();
    // Checked only after the steps, because an answer waiting on the main queue has no effect
    // until the loop runs.
    EXPECT_TRUE(host::GameCenter::shared().isAuthenticated());
    EXPECT_GT(fern::Director::getInstance()->getTotalFrames(), 0u);
}

TEST_F(AppControllerStartup, ARefusingServerLeavesTheStoredConfigurationInForce) {
    storeEarlierConfiguration();
    // A port that refuses makes the download fail at once, unlike the stalling server further
    // down, which accepts the request and keeps it waiting.
    QVSettings::shared().setConfigurationServer("http://127.0.0.1:" +
                                                std::to_string(fern_test::refusedPort()));
    // Short of the download's limit: a refused connection does not wait it out.
    EXPECT_LT(launch(), QVInterface::kTimeout);
    EXPECT_EQ(application.calls, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_EQ(atLaunch.analyticsKey, "STORED-KEY");
    EXPECT_EQ(QVAdManager::sharedInstance().adMob()->infoDic().at("bannerID"), "STORED-ID");
}

TEST_F(AppControllerStartup, TheDefaultServerIsUnreachableAndDoesNotHoldTheStartUp) {
    // The test sets no server itself, so the shared settings must still hold their default when it
    // begins.
    EXPECT_EQ(QVSettings::shared().configurationServer(), QVSettings::kUnreachableServer);
    // Short of the download's limit: a refused connection does not wait it out.
    EXPECT_LT(launch(), QVInterface::kTimeout);
    EXPECT_EQ(application.calls, (std::vector<std::string>{"attributes", "launch"}));
}

TEST_F(AppControllerStartup, AGarbageReplyLeavesTheStoredConfigurationInForce) {
    storeEarlierConfiguration();
    serveConfiguration("<html>busy</html>");
    launch();
    // Proves that the reply did arrive: the stored key stays because the content was turned down,
    // not because the connection failed.
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(atLaunch.analyticsKey, "STORED-KEY");
}

TEST_F(AppControllerStartup, AStallingServerDelaysTheStartUpByTheDownloadsLimitOnly) {
    storeEarlierConfiguration();
    server.server().Get(QVInterface::kConfigurationPath,
                        [this](const httplib::Request&, httplib::Response&) { server.stall(60); });
    server.start();
    QVSettings::shared().setConfigurationServer(server.url(""));

    const double seconds = launch();
    // The lower bound shows that the start-up really waited for the download, with half a second
    // of tolerance. Without it, a request that failed early would pass as well.
    EXPECT_GE(seconds, QVInterface::kTimeout - 0.5);
    // The server would stall for a minute: the start-up goes on at the limit.
    EXPECT_LT(seconds, QVInterface::kTimeout + 10.0);
    EXPECT_EQ(application.calls, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_EQ(atLaunch.analyticsKey, "STORED-KEY");
}

TEST_F(AppControllerStartup, OnSystemsBefore6TheControllersViewIsAddedToTheWindow) {
    // Set before launch(), since the shell chooses between the root view controller and a plain
    // subview during start-up.
    host::Device::setSystemVersion("5.1");
    launch();
    EXPECT_EQ(controller.window()->rootViewController(), nullptr);
    EXPECT_EQ(controller.viewController()->view()->superview(), controller.window());
    // The version is shared by the process, so it is put back for the tests that follow.
    host::Device::setSystemVersion("9.3");
}

TEST_F(AppControllerStartup, TheTimerMovesTheBannerShownAtTheBottomToTheTopWithinHalfASecond) {
    host::ManualClock clock;
    // Installed before launch(), so that the banner timer is created under this clock and moves
    // only when the test advances it.
    host::Clock::install(&clock);
    launch();

    // No review state from the server: the house banner serves, shown at the bottom centre.
    showBannerAd();
    host::View* banner = QVAdManager::sharedInstance().bannerView();
    // Stops the test here if there is no banner, since the lines below use the pointer.
    ASSERT_NE(banner, nullptr);
    const double W = host::Screen::main().bounds().size.width;
    const double H = host::Screen::main().bounds().size.height;
    const double h = banner->frame().size.height;
    // The centre is half a banner from the edge. With H 568 and h 50, the banner starts at y 543
    // and the timer moves it to y 25.
    EXPECT_EQ(banner->center().x, W / 2);
    EXPECT_EQ(banner->center().y, H - h / 2);

    // At 0.49 s the timer of 0.5 s is not due yet, so firing the timers must leave the banner
    // alone. The next 0.01 s makes it due.
    clock.advance(0.49);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(banner->center().y, H - h / 2);
    clock.advance(0.01);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(banner->center().x, W / 2);
    EXPECT_EQ(banner->center().y, h / 2);

    // The timer keeps at it: a banner moved again goes back at the next tick.
    banner->setCenter({W / 2, H - h / 2});
    // A full interval after the first tick. A timer that fired only once would leave the banner at
    // the bottom.
    clock.advance(0.5);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(banner->center().y, h / 2);
}

TEST_F(AppControllerStartup, BackgroundAndForegroundFromThePlatformReachTheEngine) {
    launch();
    // These entry points take the platform's application object and must lead to the same engine
    // hooks as the controller's methods without arguments.
    controller.didEnterBackground(host::Application::shared());
    controller.willEnterForeground(host::Application::shared());
    EXPECT_EQ(application.calls,
              (std::vector<std::string>{"attributes", "launch", "background", "foreground"}));
}

}  // namespace
