/*
 * Launches the game through AppDelegate and checks the design canvas, the director's settings, the
 * first scene and what going to the background does to the sound. The fixtures hold a GameLaunch
 * as a member, so data folder and resource path are set before a test body calls
 * applicationDidFinishLaunching. Its destructor runs after TearDown and purges the director, so
 * the next test launches afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/FNString.h"
#include "base/__Array.h"
#include "base/PoolManager.h"
#include "game/AppDelegate.h"
#include "game/LaunchLayer.h"
#include "game/RQ_App.h"
#include "game/RQ_Menu.h"
#include "host/data/Bundle.h"
#include "host/data/Paths.h"
#include "host/views/Screen.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "promo/QVInterface.h"
#include "scene/Scene.h"
#include "support/DirectorFixtures.h"
#include "support/GLTestFixture.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

// The game's launch over the real GL surface, with the repository's resources and a data folder of the
// test's own.
class GameLaunch {
public:
    GameLaunch() {
        ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        // The next getInstance() builds a new file layer, free of search paths left by an earlier
        // test.
        fern::FileUtils::destroyInstance();
    }
    ~GameLaunch() { fern_test::purgeDirector(); }

    // Declared before application so that it is destroyed after it; the purge in the destructor's
    // body comes before both.
    fern_test::TemporaryFolder data;
    AppDelegate application;
};

// One screen and the canvas expected for it; points times scale gives the pixels.
struct FrameCase {
    host::Size points;
    double scale;
    fern::Size design;
    bool padAspect;
};

// GoogleTest finds this by argument lookup and prints the pixel size in place of the raw bytes.
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.points.width * c.scale << "x" << c.points.height * c.scale;
}

class AppDelegateFrames : public GLTestFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    // GoogleTest sets the parameter before it creates the fixture, so GetParam() is usable here
    // already.
    AppDelegateFrames() : GLTestFixture(GetParam().points, GetParam().scale) {}
    GameLaunch launch;
};

TEST_P(AppDelegateFrames, FitTheDesignCanvasToTheScreensShape) {
    const FrameCase& c = GetParam();
    ASSERT_TRUE(launch.application.applicationDidFinishLaunching());
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    EXPECT_FLOAT_EQ(glview->getDesignResolutionSize().width, c.design.width);
    // The width stays at 640 and the height follows the screen: 750 x 1334 pixels give 640 * 1334
    // / 750 = 1138.3467, hence the tolerance. Screens flatter than 3:2 stop at 960.
    EXPECT_NEAR(glview->getDesignResolutionSize().height, c.design.height, 0.01);
    // The first two screens share the 640 x 960 canvas; only this flag tells them apart.
    EXPECT_EQ(RQ_App::getInstance()->isPadAspect, c.padAspect);
    // Under SHOW_ALL the visible rectangle is the whole canvas.
    EXPECT_EQ(glview->getVisibleRect().origin, fern::Vec2::ZERO);
    EXPECT_NEAR(glview->getVisibleRect().size.height, c.design.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AppDelegateFrames,
    ::testing::Values(FrameCase{{320, 480}, 2, {640, 960}, false},          // exactly 3:2
                      FrameCase{{768, 1024}, 2, {640, 960}, true},          // flatter: the 3:2 canvas
                      FrameCase{{320, 568}, 2, {640, 1136}, false},         // 16:9
                      FrameCase{{375, 667}, 2, {640, 1138.3467f}, false}),  // the fraction stands
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        // Test names may hold only letters, digits and underscores, so the sizes are cut to whole
        // numbers and joined by an "x".
        return std::to_string(int(info.param.points.width * info.param.scale)) + "x" +
               std::to_string(int(info.param.points.height * info.param.scale));
    });

class AppDelegateTest : public GLTestFixture {
protected:
    void TearDown() override {
        // Pooled objects go before the base fixture's teardown, so that none outlives what it
        // takes down.
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        GLTestFixture::TearDown();
    }
    GameLaunch launch;
};

TEST_F(AppDelegateTest, SetsUpTheEngineAndKeepsTheDocumentsPath) {
    // The test makes this call itself; the launch below does not depend on it here, and the values
    // land in a static of GLView.
    launch.application.initGLContextAttrs();
    const fern::GLContextAttrs attrs = fern::GLView::_glContextAttrs;
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);

    ASSERT_TRUE(launch.application.applicationDidFinishLaunching());
    fern::Director* director = fern::Director::getInstance();
    EXPECT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    // "hd" first, then the resource root that the file layer always keeps.
    const std::vector<std::string>& paths = fern::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], "hd/");
    fern::__Array* pathList = RQ_App::getInstance()->pathList;
    ASSERT_EQ(pathList->data->count, 1);
    EXPECT_EQ(static_cast<fern::__String*>(pathList->data->objects[0])->getCString(),
              host::Paths::documents());
}

class AppDelegateFirstScene : public AppDelegateTest, public ::testing::WithParamInterface<int> {};

TEST_P(AppDelegateFirstScene, IsTheLaunchSceneOnlyWhenTheReviewFlagIs1) {
    const int flag = GetParam();
    // Must come before the launch, which picks the first scene by it.
    QVInterface::sharedInstance().setMarket_reviwed_status(flag);
    ASSERT_TRUE(launch.application.applicationDidFinishLaunching());
    // One turn of the loop completes the scene's entry before its children are read.
    fern::Director::getInstance()->mainLoop();
    fern::Scene* scene = fern::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    int launchLayers = 0;
    int titles = 0;
    for (fern::Node* child : scene->getChildren()) {
        // The comparison adds 0 or 1, so a doubled layer or both kinds at once would fail the
        // checks below.
        launchLayers += dynamic_cast<LaunchLayer*>(child) != nullptr;
        titles += dynamic_cast<RQ_Menu*>(child) != nullptr;
    }
    EXPECT_EQ(launchLayers, flag == 1 ? 1 : 0);
    EXPECT_EQ(titles, flag == 1 ? 0 : 1);
}

// The 2 shows that the flag is compared with 1 and not merely taken as non-zero.
INSTANTIATE_TEST_SUITE_P(ReviewFlags, AppDelegateFirstScene, ::testing::Values(1, 0, 2));

// Has no GL fixture, so it starts the video itself, and it asserts that no view is set before
// launching, since the launch is to make one.
TEST(AppDelegateWithoutAShell, MakesItsOwnFullScreenGLView) {
    ASSERT_TRUE(host::Screen::main().startVideo());
    GameLaunch launch;
    ASSERT_EQ(fern::Director::getInstance()->getOpenGLView(), nullptr);
    ASSERT_TRUE(launch.application.applicationDidFinishLaunching());
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    ASSERT_NE(glview, nullptr);
    // The default device: 320 x 568 points at scale 2.
    EXPECT_EQ(glview->getFrameSize(), fern::Size(640, 1136));
    EXPECT_EQ(glview->getDesignResolutionSize(), fern::Size(640, 1136));
    // Clears the pool while launch still exists, ahead of the director's purge in its destructor.
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
}

// The game's switches decide what the application's activity does to the music and the effects.
TEST_F(AppDelegateTest, BackgroundPausesTheDirectorAndOnlyTheSoundsThatAreOn) {
    ASSERT_TRUE(launch.application.applicationDidFinishLaunching());
    fern::Director* director = fern::Director::getInstance();
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    RQ_App* app = RQ_App::getInstance();
    const unsigned frames = director->getTotalFrames();

    // The two switches, then what must be heard in the background and after the return. The
    // switches do not gate playback here, because the test starts both sounds on the engine
    // directly.
    struct Case {
        bool music, sound;
        bool musicPlaysInBackground, effectPlaysInBackground, musicPlaysAfter;
    };
    const Case cases[] = {
        {false, true, true, false, true},  // music off: untouched; sound on: effects stop
        {true, false, false, true, true},  // music on: paused and resumed; sound off: effects go on
        {true, true, false, false, true},
    };
    for (const Case& c : cases) {
        app->isMusic = c.music;
        app->isSound = c.sound;
        // Both sounds loop, so one that has stopped was stopped by the delegate and did not just
        // run out.
        audio->playBackgroundMusic("sound/game_bg0.wav", true);
        const unsigned effect = audio->playEffect("sound/jump.wav", true);
        ASSERT_TRUE(fern_test::sourceIsPlaying(effect));

        launch.application.applicationDidEnterBackground();
        EXPECT_TRUE(director->isPaused());
        const unsigned before = director->getTotalFrames();
        // A turn of the loop while paused must leave the frame count alone.
        director->mainLoop();
        EXPECT_EQ(director->getTotalFrames(), before) << "the animation is stopped";
        // On failure the two switches are printed as digits, so "01" names the first row.
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.musicPlaysInBackground) << c.music << c.sound;
        EXPECT_EQ(fern_test::sourceIsPlaying(effect), c.effectPlaysInBackground) << c.music << c.sound;

        launch.application.applicationWillEnterForeground();
        EXPECT_FALSE(director->isPaused());
        director->mainLoop();
        EXPECT_GT(director->getTotalFrames(), before);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.musicPlaysAfter) << c.music << c.sound;
        // Stopped effects stay stopped.
        EXPECT_EQ(fern_test::sourceIsPlaying(effect), c.effectPlaysInBackground) << c.music << c.sound;
        // All rows share one launch, so each must leave the engine silent for the next.
        audio->stopAllEffects();
        audio->stopBackgroundMusic();
    }
    EXPECT_GT(director->getTotalFrames(), frames);
}

}  // namespace
