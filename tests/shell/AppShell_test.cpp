/*
 * Checks the parts of the shell one at a time, without running its start-up: rotation, allowed
 * orientations, launch image names, and the controller's callbacks. Calls that should reach the
 * engine end in a recording application whose list the tests compare, while the game service
 * callbacks are judged by the text they write to stderr. The bundle, the run loop and the game
 * service are shared by the process, so the tests set them up before use and drain the main queue
 * before they read results.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/data/Bundle.h"
#include "host/services/GameCenterViewControllers.h"
#include "host/services/MailComposer.h"
#include "host/app/RunLoop.h"
#include "platform/ios/Application.h"
#include "shell/ios/AppController.h"
#include "shell/ios/GameKitHelper.h"
#include "shell/ios/RootViewController.h"
#include "shell/ios/UIImageLaunchImage.h"
#include "support/GLTestFixture.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using Orientation = host::Application::InterfaceOrientation;

// The launch is not recorded, so the list holds only background, foreground and size entries, in
// order of arrival.
class RecordingApplication : public fern::Application {
public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int width, int height) override {
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
};

// The GL fixture supplies the view whose size is handed on. The plain test below covers the case
// without one.
class RootViewControllerRotation : public GLTestFixture {
protected:
    RecordingApplication application;
};

TEST_F(RootViewControllerRotation, HandsTheEngineTheGLViewsSizeInPixels) {
    RootViewController controller;
    // The argument names the orientation being left. The expected size stays 640 by 1136, so it
    // comes from the view and not from this argument.
    controller.didRotateFromInterfaceOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(application.calls, std::vector<std::string>{"size 640x1136"});
}

TEST(RootViewController, WithoutAGLViewARotationTellsTheEngineNothing) {
    RecordingApplication application;
    RootViewController controller;
    controller.didRotateFromInterfaceOrientation(Orientation::Portrait);
    EXPECT_TRUE(application.calls.empty());
}

TEST(RootViewController, AllowsAllButUpsideDownAndLandscapeOnOldSystems) {
    RootViewController controller;
    // The mask has one bit for each orientation: portrait 2, landscape right 8 and landscape left
    // 16 make 26. Upside down, 4, is left out.
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    const std::pair<Orientation, bool> cases[] = {{Orientation::Portrait, false},
                                                  {Orientation::PortraitUpsideDown, false},
                                                  {Orientation::LandscapeRight, true},
                                                  {Orientation::LandscapeLeft, true}};
    // The call for old systems is stricter than the mask: it refuses plain portrait too.
    for (const auto& [orientation, allowed] : cases) {
        EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(orientation), allowed)
            << int(orientation);
    }
}

TEST(NavigationControllers, StayInPortraitWithTheStatusBarHiddenOnceTheShellRuns) {
    host::LeaderboardViewController leaderboard;
    host::MailComposer composer;
    EXPECT_EQ(leaderboard.supportedInterfaceOrientations(), 26u) << "the platform's own answer before";
    EXPECT_FALSE(composer.prefersStatusBarHidden());

    // Constructing the controller is enough to change the answers, also for the two navigation
    // controllers built before it. That is why they are created and asked first.
    AppController controller;
    // The casts give both pointers one type, without which the braced list would not compile.
    for (host::NavigationController* navigation : {static_cast<host::NavigationController*>(&leaderboard),
                                                   static_cast<host::NavigationController*>(&composer)}) {
        // Only the portrait bit is left. The older call below still accepts portrait upside down
        // as well.
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), 2u);
        EXPECT_TRUE(navigation->prefersStatusBarHidden());
        EXPECT_TRUE(navigation->shouldAutorotate());
        EXPECT_FALSE(navigation->disablesAutomaticKeyboardDismissal());
        EXPECT_TRUE(navigation->shouldAutorotateToInterfaceOrientation(Orientation::Portrait));
        EXPECT_TRUE(navigation->shouldAutorotateToInterfaceOrientation(Orientation::PortraitUpsideDown));
        EXPECT_FALSE(navigation->shouldAutorotateToInterfaceOrientation(Orientation::LandscapeLeft));
    }
}

// One device and system, with the image name expected for them. The landscape flag is separate
// because the screen size does not always turn with it.
struct LaunchImageCase {
    host::DeviceProfile device;
    const char* systemVersion;
    bool landscape;
    const char* name;
};

// A name is built from parts. An iPad of scale 2 on 7.0 in landscape gives -700, -Landscape, @2x
// and ~ipad. On 6.1 at scale 1 in portrait, the -700 and the scale mark both fall away, leaving
// LaunchImage-Portrait~ipad.
TEST(UIImageLaunchImage, NamesFollowTheScreenTheSystemAndTheOrientation) {
    const LaunchImageCase cases[] = {
        {{"", "", {320, 568}, 2, host::Idiom::Phone}, "8.0", false, "LaunchImage-700-568h@2x"},
        {{"", "", {414, 736}, 3, host::Idiom::Phone}, "8.1", false, "LaunchImage-800-Portrait-736h@3x"},
        {{"", "", {736, 414}, 3, host::Idiom::Phone}, "8.1", true, "LaunchImage-800-Landscape-736h@3x"},
        {{"", "", {768, 1024}, 2, host::Idiom::Pad}, "7.0", true, "LaunchImage-700-Landscape@2x~ipad"},
        {{"", "", {768, 1024}, 1, host::Idiom::Pad}, "6.1", false, "LaunchImage-Portrait~ipad"},
        {{"", "", {375, 667}, 3, host::Idiom::Phone}, "9.0", false, "LaunchImage-800-667h@2x"},
        {{"", "", {375, 667}, 2, host::Idiom::Phone}, "6.0", false, "LaunchImage-800-667h@2x"},
        {{"", "", {320, 480}, 2, host::Idiom::Phone}, "6.1", false, "LaunchImage@2x"},
        {{"", "", {320, 480}, 1, host::Idiom::Phone}, "7.1", false, "LaunchImage-700"},
        {{"", "", {320, 480}, 4, host::Idiom::Phone}, "10", false, "LaunchImage-700@3x"},
    };
    // Some cases pin exceptions: a 375 x 667 phone gets -800-667h@2x even at scale 3 or on system
    // 6.0, and scale 4 on a 320 x 480 phone gives @3x. Version "10" must count as later than 7,
    // which comparing the texts would get wrong.
    for (const LaunchImageCase& c : cases) {
        EXPECT_EQ(UIImageLaunchImage::launchImageName(c.device, c.systemVersion, c.landscape), c.name);
    }
}

TEST(UIImageLaunchImage, ReadsTheNamedFileOfTheBundle) {
    fern_test::TemporaryFolder resources;
    host::Bundle::main().setResourcePath(resources.path());
    // The folder is still empty, so a missing file yields null and not an error.
    EXPECT_EQ(UIImageLaunchImage::launchImage(false), nullptr);

    // The default device: a 320 x 568 phone of scale 2.
    resources.write("LaunchImage-700-568h@2x.png", fern_test::pngFile(640, 1136));
    auto image = UIImageLaunchImage::launchImage(false);
    ASSERT_NE(image, nullptr);
    // The size is in points: 640 x 1136 pixels at scale 2 make 320 x 568.
    EXPECT_EQ(image->size(), (host::Size{320, 568}));
    // The bundle is shared, and the temporary folder goes at the end of this test, so the path
    // must not stay set.
    host::Bundle::main().setResourcePath("res");
}

class AppControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("FERN_DATA_DIR", data.path().c_str(), 1); }
    // Drains several times, so that an answer queued while an earlier one is handled gets its turn
    // too. Sign-in, friends and their records follow one another this way.
    static void drain() {
        for (int i = 0; i < 4; ++i) host::RunLoop::main().drainMainQueue();
    }

    fern_test::TemporaryFolder data;
    RecordingApplication application;
    AppController controller;
};

TEST_F(AppControllerTest, BackgroundAndForegroundReachTheEngineApplication) {
    controller.applicationWillResignActive();
    controller.applicationDidEnterBackground();
    controller.applicationWillEnterForeground();
    controller.applicationDidBecomeActive();
    EXPECT_EQ(application.calls, (std::vector<std::string>{"background", "foreground"}));
    // No view controller exists, as the start-up never ran: passing these events on does not
    // depend on it.
    EXPECT_EQ(controller.viewController(), nullptr);
}

TEST_F(AppControllerTest, SignInLeadsToTheFriendsAndTheirRecordsAllLogged) {
    host::GameCenter::shared().setFriends({{"G:2", "Ann"}});
    GameKitHelper& helper = GameKitHelper::sharedHelper();
    // The friends and the delegate are set before the sign-in, whose answers need both.
    helper.setDelegate(&controller);
    ::testing::internal::CaptureStderr();
    helper.authenticateLocalPlayer();
    // Must come before the capture ends, since the later callbacks log only while the queue is
    // drained.
    drain();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("LocalPlayer isAuthenticated changed to: YES"), std::string::npos) << log;
    EXPECT_NE(log.find("onFriendListReceived: (\n    \"G:2\"\n)"), std::string::npos) << log;
    EXPECT_NE(log.find("onPlayerInfoReceived: (\n    <GKPlayer>(playerID:G:2, alias:Ann)\n)"),
              std::string::npos)
        << log;
}

TEST_F(AppControllerTest, CallbacksLogInTheirFormats) {
    ::testing::internal::CaptureStderr();
    controller.onReceivedMatchmakingActivity(-3);
    controller.onScoresSubmitted(false);
    // The length is given, so the string is taken as five raw bytes. They are logged in groups of
    // four: 01020304, then ff.
    controller.onReceivedData(std::string("\x01\x02\x03\x04\xff", 5), "G:2");
    controller.onFriendListReceived(std::nullopt);
    controller.onStartMatch();
    const std::string log = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"receivedMatchmakingActivity: -3\n", "onScoresSubmitted: NO\n",
                             "onReceivedData: <01020304 ff> fromPlayer: G:2\n",
                             "onFriendListReceived: (null)\n", "onStartMatch\n"}) {
        // Text before the match is allowed on the line, but the newline in each pattern pins its
        // end, so "-3" would not match "-30".
        EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
    }
}

}  // namespace
