// The title scene on deterministic frames: its layout, the music-and-sound switch, the clouds and the
// way into the play scene, with taps through the GL view.

#include <gtest/gtest.h>

#include <optional>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/Director.h"
#include "game/RQ_Menu.h"
#include "game/RQ_Play.h"
#include "host/services/Analytics.h"
#include "scene/Sprite.h"
#include "scene/TransitionCrossFade.h"
#include "tests/game/GameSceneKit.h"

using fern::Vec2;

namespace {

class TitleScene : public game_test::GameSceneTest {
protected:
    explicit TitleScene(host::Size canvas = {640, 1136}) : GameSceneTest(canvas) {}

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
