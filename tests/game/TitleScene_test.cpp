// The title scene on deterministic frames: its layout, the music-and-sound switch, the clouds and the
// way into the play scene, with taps through the GL view.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/UserDefault.h"
#include "game/BridgeFunctions.h"
#include "game/RQ_Menu.h"
#include "game/RQ_Play.h"
#include "host/app/RunLoop.h"
#include "host/services/Analytics.h"
#include "host/views/AlertView.h"
#include "host/views/Button.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "scene/Sprite.h"
#include "scene/TransitionCrossFade.h"
#include "support/PlatformFixtures.h"
#include "tests/game/GameSceneKit.h"

using fern::Vec2;

namespace {

class TitleScene : public game_test::GameSceneTest {
protected:
    explicit TitleScene(host::Size canvas = {640, 1136}) : GameSceneTest(canvas) {}
    TitleScene(host::Size points, double scale) : GameSceneTest(points, scale) {}

    void TearDown() override {
        host::Analytics::shared().setServedParameter("sound1.0", std::nullopt);
        FernSound::SimpleAudioEngine::getInstance()->stopBackgroundMusic(true);
        GameSceneTest::TearDown();
    }

    RQ_Menu* start() {
        menu = RQ_Menu::create();
        EXPECT_NE(menu, nullptr);
        run(menu);
        return menu;
    }

    fern::Node* child(int tag) const { return menu->getChildByTag(tag); }

    RQ_Menu* menu = nullptr;
};

class FlatTitleScene : public TitleScene {
protected:
    FlatTitleScene() : TitleScene({640, 960}) {}
};

// Where the buttons sit, by image: the only children of the layer drawn above z-order 12.
std::vector<float> buttonRows(fern::Node* layer) {
    std::vector<float> rows;
    for (fern::Node* node : layer->getChildren()) {
        if (node->getLocalZOrder() == 15) rows.push_back(node->getPositionY());
    }
    return rows;
}

TEST_F(TitleScene, AFreshInstallHidesTheSwitchWithoutTheRemoteOne) {
    start();
    EXPECT_FALSE(child(RQ_Menu::kSwitchOffTag)->isVisible());
    EXPECT_FALSE(child(RQ_Menu::kSwitchOnTag)->isVisible());
    // The first entry wrote the record and counted the visit.
    EXPECT_EQ(data.stored().at("into_game_num").intValue(), 1);
    EXPECT_FALSE(data.stored().at("isMusic").boolValue());
    // start, switch off, switch on, leaderboard
    EXPECT_EQ(buttonRows(menu), (std::vector<float>{393, 139, 139, 259}));
    EXPECT_EQ(menu->titleArt->getPosition(), Vec2(320, 1136 - 100));
}

TEST_F(FlatTitleScene, OnAThreeByTwoCanvasTheRowsMoveDown) {
    start();
    EXPECT_EQ(buttonRows(menu), (std::vector<float>{313, 59, 59, 179}));
}

TEST_F(TitleScene, TheSwitchTurnsMusicAndSoundOnAndOffTogether) {
    host::Analytics::shared().setServedParameter("sound1.0", "1");
    start();
    EXPECT_FALSE(child(RQ_Menu::kSwitchOffTag)->isVisible());
    EXPECT_TRUE(child(RQ_Menu::kSwitchOnTag)->isVisible());
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    tap(320, 139);
    RQ_App* app = RQ_App::getInstance();
    EXPECT_TRUE(app->isMusic);
    EXPECT_TRUE(app->isSound);
    EXPECT_TRUE(data.stored().at("isMusic").boolValue());
    EXPECT_TRUE(data.stored().at("isSound").boolValue());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(child(RQ_Menu::kSwitchOffTag)->isVisible());
    EXPECT_FALSE(child(RQ_Menu::kSwitchOnTag)->isVisible());

    tap(320, 139);
    EXPECT_FALSE(app->isMusic);
    EXPECT_FALSE(app->isSound);
    EXPECT_FALSE(data.stored().at("isMusic").boolValue());
    EXPECT_FALSE(data.stored().at("isSound").boolValue());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(child(RQ_Menu::kSwitchOnTag)->isVisible());
}

// The title on a 320 x 568 phone at scale 2, its GL view filling the key window: touches come through
// the window as a player's do, and the platform's alerts are drawn over the game.
class TitleOnThePhone : public TitleScene {
protected:
    TitleOnThePhone() : TitleScene({320, 568}, 2) {}

    void SetUp() override {
        TitleScene::SetUp();
        window.addSubview(eaglView());
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        for (const auto& alert : host::AlertView::visibleAlerts()) {
            alert->setDelegate(nullptr);
            alert->dismissWithClickedButtonIndex(0, false);
        }
        host::RunLoop::main().drainMainQueue();
        fern::UserDefault::getInstance()->deleteValueForKey("push_content");
        eaglView().removeFromSuperview();
        TitleScene::TearDown();
    }

    // Where a node's bounding box lies in the window, in points.
    static host::Rect inWindow(const fern::Node& node) {
        const fern::Rect box = node.getBoundingBox();
        const double height = fern::Director::getInstance()->getWinSize().height;
        return {{box.getMinX() / 2.0, (height - box.getMaxY()) / 2.0},
                {box.size.width / 2.0, box.size.height / 2.0}};
    }

    host::Window window{{{0, 0}, {320, 568}}};
};

TEST_F(TitleOnThePhone, ADoubleTapOnAPushedMessagesButtonOverTheSwitchLeavesTheSoundAsItWas) {
    host::Analytics::shared().setServedParameter("sound1.0", "1");
    start();
    RQ_App* app = RQ_App::getInstance();
    const host::Rect soundSwitch = inWindow(*child(RQ_Menu::kSwitchOnTag));
    // Long enough that the alert fills the screen and its buttons come down over the switch.
    std::string message;
    while (message.size() < 4096) message += "New levels are out, with a boss that never rests. ";
    fern::UserDefault::getInstance()->setStringForKey("push_content", message);

    for (const char* title : {"取消", "确定"}) {
        SCOPED_TRACE(title);
        showPushOther();
        ASSERT_FALSE(host::AlertView::visibleAlerts().empty());
        const std::shared_ptr<host::AlertView> alert = host::AlertView::visibleAlerts().back();
        frame();
        host::Button* button = fern_test::findButton(*alert->drawnView(), title);
        ASSERT_NE(button, nullptr);
        // A place on both the button and the switch.
        const host::Point middle = fern_test::middleInWindow(*button);
        const host::Rect place{
            {middle.x - button->bounds().size.width / 2, middle.y - button->bounds().size.height / 2},
            button->bounds().size};
        const double left = std::max(place.origin.x, soundSwitch.origin.x);
        const double right =
            std::min(place.origin.x + place.size.width, soundSwitch.origin.x + soundSwitch.size.width);
        const double top = std::max(place.origin.y, soundSwitch.origin.y);
        const double bottom =
            std::min(place.origin.y + place.size.height, soundSwitch.origin.y + soundSwitch.size.height);
        ASSERT_LT(left, right);
        ASSERT_LT(top, bottom);
        const host::Point finger{(left + right) / 2, (top + bottom) / 2};

        fern_test::tapWindow(window, finger);
        EXPECT_FALSE(alert->isVisible());
        seconds(0.15);
        fern_test::tapWindow(window, finger);
        frame();
        EXPECT_FALSE(app->isMusic);
        EXPECT_FALSE(app->isSound);
        EXPECT_TRUE(child(RQ_Menu::kSwitchOnTag)->isVisible());

        // Half a second after the first tap, the same place is the switch's.
        seconds(0.35);
        fern_test::tapWindow(window, finger);
        EXPECT_TRUE(app->isMusic);
        fern_test::tapWindow(window, finger);
        EXPECT_FALSE(app->isMusic);
    }
}

TEST_F(TitleScene, WithMusicOnTheTitleStartsItsMusic) {
    host::Analytics::shared().setServedParameter("sound1.0", "1");
    RQ_App::getInstance()->isMusic = true;
    RQ_App::getInstance()->isSound = true;
    RQ_App::getInstance()->firstEntry = false;
    start();
    EXPECT_TRUE(FernSound::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(child(RQ_Menu::kSwitchOffTag)->isVisible());
    EXPECT_FALSE(child(RQ_Menu::kSwitchOnTag)->isVisible());
}

TEST_F(TitleScene, TheFirstCloudComesWithTheFirstUpdate) {
    menu = RQ_Menu::create();
    fern::Scene* scene = fern::Scene::create();
    scene->addChild(menu);
    fern::Director::getInstance()->runWithScene(scene);
    auto clouds = [this] {
        int count = 0;
        for (fern::Node* node : menu->getChildren()) count += node->getLocalZOrder() == 5;
        return count;
    };
    frames(2);  // entered, then its updates armed
    EXPECT_EQ(clouds(), 0);
    frame();
    EXPECT_EQ(clouds(), 1);
    // The next one only after another 5 s.
    seconds(4.9);
    EXPECT_EQ(clouds(), 1);
}

TEST_F(TitleScene, StartLeadsIntoThePlayScene) {
    start();
    tap(320, 393);
    frame();
    // A cross-fade of half a second leads there.
    EXPECT_NE(dynamic_cast<fern::TransitionCrossFade*>(fern::Director::getInstance()->getRunningScene()),
              nullptr);
    seconds(0.6);
    RQ_Play* play = runningLayer<RQ_Play>();
    ASSERT_NE(play, nullptr);
    // Its boss starts once the fade has ended.
    const fern::Vec2 boss = play->boss->getPosition();
    frames(2);
    EXPECT_NE(play->boss->getPosition(), boss);
}

}  // namespace
