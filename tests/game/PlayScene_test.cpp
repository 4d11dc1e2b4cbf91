// The play scene on deterministic frames: scripted boss directions and clouds, a stepped clock, touches
// through the GL view, and pixels read back from the offscreen surface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Director.h"
#include "game/RQ_Menu.h"
#include "game/RQ_Play.h"
#include "host/services/Analytics.h"
#include "host/services/GameCenterViewControllers.h"
#include "renderer/Image.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "support/PlatformFixtures.h"
#include "tests/game/GameSceneKit.h"
#include "text/LabelAtlas.h"

using fern::Vec2;

namespace {

constexpr float kW = 640;
constexpr float kH = 1136;

class PlayScene : public game_test::GameSceneTest {
protected:
    void TearDown() override {
        host::Analytics::shared().setServedParameter("chaping", std::nullopt);
        GameSceneTest::TearDown();
    }

    RQ_Play* start() {
        play = RQ_Play::create();
        EXPECT_NE(play, nullptr);
        run(play);
        return play;
    }

    // The boss stands still at a point for the rest of the jump.
    void holdBossAt(const Vec2& point) {
        play->boss->setPosition(point);
        play->bossVelocity = Vec2::ZERO;
    }

    // Frames until the condition holds, at most `limit`; true when it did.
    template <class Condition>
    bool framesUntil(Condition condition, int limit = 240) {
        for (int i = 0; i < limit && !condition(); ++i) frame();
        return condition();
    }

    std::string shownDigits(fern::Node* parent, int tag) const {
        auto* label = dynamic_cast<fern::LabelAtlas*>(parent->getChildByTag(tag));
        return label ? label->getString() : "(none)";
    }

    // A missed jump, through to the result layer. The tap is where the again button sits: the hidden
    // result layer's buttons take no touch, so the layer jumps.
    void missAJump() {
        holdBossAt(Vec2(100, 900));
        tap(kW / 2, 393);
        ASSERT_TRUE(framesUntil([this] { return play->resultLayer->isVisible(); }));
    }

    RQ_Play* play = nullptr;
};

TEST_F(PlayScene, ANumberLabelTakesTheCellsOfItsStripAndReplacesTheOneOfItsTag) {
    fern::Node* parent = fern::Layer::create();
    RQ_App* app = RQ_App::getInstance();
    app->addNumberLabel(parent, "12", "best09.png", Vec2(10, 20), Vec2(0.5f, 1), 3, 7);
    app->addNumberLabel(parent, "345", "over09.png", Vec2(30, 40), Vec2(0, 0), 4, 7);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    auto* label = dynamic_cast<fern::LabelAtlas*>(parent->getChildByTag(7));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "345");
    // over09.png is 660 x 100: ten cells of 66 x 100.
    EXPECT_EQ(label->getItemWidth(), 66);
    EXPECT_EQ(label->getItemHeight(), 100);
    EXPECT_EQ(label->getPosition(), Vec2(30, 40));
    EXPECT_EQ(label->getLocalZOrder(), 4);
    // A strip that cannot be loaded leaves the parent without a label of that tag.
    app->addNumberLabel(parent, "1", "no_such_strip.png", Vec2(0, 0), Vec2(0, 0), 1, 7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST_F(PlayScene, TheBossStartsOnlyWhenTheEntryHasFinishedAndMovesDiagonally) {
    random.arc4 = {1, 1};
    play = RQ_Play::create();
    fern::Scene* scene = fern::Scene::create();
    scene->addChild(play);
    fern::Director::getInstance()->runWithScene(scene);
    // Entered in the first frame, its updates armed in the second: nothing has moved yet.
    frames(2);
    EXPECT_EQ(play->boss->getPosition(), Vec2(kW / 2, kH / 2));
    frame();
    EXPECT_EQ(play->boss->getPosition(), Vec2(kW / 2 + 5, kH / 2 + 5));
    frame();
    EXPECT_EQ(play->boss->getPosition(), Vec2(kW / 2 + 10, kH / 2 + 10));

    // Each sign from the low bit of one draw, x first.
    struct Case {
        uint32_t sx, sy;
        Vec2 velocity;
    };
    for (const Case& c :
         {Case{0, 1, {-5, 5}}, Case{2, 3, {-5, 5}}, Case{7, 4, {5, -5}}, Case{0, 0, {-5, -5}}}) {
        random.arc4 = {c.sx, c.sy};
        RQ_Play* layer = RQ_Play::create();
        EXPECT_EQ(layer->bossVelocity, c.velocity) << c.sx << ", " << c.sy;
        EXPECT_EQ(layer->bossSpeed, 5.0f);
        layer->cleanup();  // never shown: its sprites' loops would hold them
    }
}

TEST_F(PlayScene, ThePlaySceneIsLaidOutOnTheCanvas) {
    start();
    EXPECT_EQ(play->role->getPosition(), Vec2(kW / 2, 142));
    EXPECT_TRUE(play->gameLayer->getChildByTag(RQ_Play::kHintTag)->isVisible());
    EXPECT_FALSE(play->resultLayer->isVisible());
    EXPECT_EQ(play->gameLayer->getChildByTag(RQ_Play::kScoreDigitsTag)->getPosition(), Vec2(102, 8));
    EXPECT_EQ(play->gameLayer->getChildByTag(RQ_Play::kBestDigitsTag)->getPosition(), Vec2(kW / 2 + 129, 8));
    // On a canvas taller than 3:2 the result buttons keep their rows.
    EXPECT_EQ(play->resultLayer->getChildByTag(RQ_Play::kMainButtonTag)->getPosition(), Vec2(kW / 2, 259));
    // The background shows where nothing is in front of it, its bottom at the canvas's.
    fern::Image background;
    ASSERT_TRUE(background.initWithImageFile(fern::FileUtils::getInstance()->fullPathForFilename("bg.jpg")));
    for (int y : {330, 700, 1000}) {
        const unsigned char* texel =
            background.getData() + ((background.getHeight() - 1 - y) * background.getWidth() + 600) * 3;
        const Pixel shown = readPixel(600, y);
        EXPECT_NEAR(shown.r, texel[0], 3) << y;
        EXPECT_NEAR(shown.g, texel[1], 3) << y;
        EXPECT_NEAR(shown.b, texel[2], 3) << y;
    }
}

TEST_F(PlayScene, AReleaseUnderTheBossScoresSpeedsItUpAndTheRoleComesBack) {
    random.arc4 = {1, 1, 0, 1};
    start();
    holdBossAt(Vec2(kW / 2, 600));
    touchBegan(kW / 2, 142);
    EXPECT_FALSE(play->gameLayer->getChildByTag(RQ_Play::kHintTag)->isVisible());
    touchEnded(kW / 2, 142);
    EXPECT_EQ(play->state, 1);
    ASSERT_TRUE(framesUntil([] { return RQ_App::getInstance()->score > 0; }, 72));

    EXPECT_EQ(RQ_App::getInstance()->score, 1);
    EXPECT_EQ(shownDigits(play->gameLayer, RQ_Play::kScoreDigitsTag), "1");
    EXPECT_EQ(game_test::readDigits("best09.png", 102, 8, 1, 28), "1");
    EXPECT_TRUE(play->bossPaused);
    EXPECT_EQ(play->hitThisJump, 1);
    // The missed jump's end is called off.
    EXPECT_EQ(play->role->getActionByTag(RQ_Play::kJumpActionTag), nullptr);

    seconds(0.5);
    frame();
    EXPECT_EQ(play->role->getPosition(), Vec2(kW / 2, 142));
    EXPECT_EQ(play->state, 0);
    EXPECT_EQ(play->hitThisJump, 0);
    // The boss's rest ends at about the same moment.
    EXPECT_TRUE(framesUntil([this] { return !play->bossPaused; }, 2));
    EXPECT_EQ(play->bossSpeed, 5.3f);
    EXPECT_EQ(play->bossVelocity, Vec2(-5.3f, 5.3f));
    EXPECT_FALSE(play->gameOver);
    // One hit per jump: the boss still overlapping on the way back scored nothing more.
    EXPECT_EQ(RQ_App::getInstance()->score, 1);
}

// Every animation starts at its frame 0: the loops of the top decorations and of the boss, the boss's hit
// pose and the hit effect, and the boss's loop again once it resumes.
TEST_F(PlayScene, EveryAnimationStartsAtItsFirstFrame) {
    random.arc4 = {1, 1, 0, 1};
    start();
    // The sprites of the game layer at a z-order.
    auto at = [this](int zOrder) {
        std::vector<fern::Node*> found;
        for (fern::Node* child : play->gameLayer->getChildren()) {
            if (child->getLocalZOrder() == zOrder) found.push_back(child);
        }
        return found;
    };
    auto shows = [](const std::vector<fern::Node*>& nodes, const char* frameName) {
        fern::SpriteFrame* frame = fern::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        if (!frame || nodes.empty()) return false;
        for (fern::Node* node : nodes) {
            auto* sprite = dynamic_cast<fern::Sprite*>(node);
            if (!sprite || !sprite->isFrameDisplayed(frame)) return false;
        }
        return true;
    };
    EXPECT_TRUE(shows(at(2), "enmey0_0.png")) << "the decorations' loop";
    EXPECT_EQ(at(2).size(), 8u);
    EXPECT_TRUE(shows({play->boss}, "boss0_10.png")) << "the boss's loop";

    holdBossAt(Vec2(kW / 2, 600));
    tap(kW / 2, 142);
    ASSERT_TRUE(framesUntil([] { return RQ_App::getInstance()->score > 0; }, 72));
    // The actions started by the hit take their first step in the next frame.
    frame();
    EXPECT_TRUE(shows({play->boss}, "boss0_20.png")) << "the boss's hit pose";
    EXPECT_TRUE(shows(at(800), "efx_hit0.png")) << "the hit effect";

    ASSERT_TRUE(framesUntil([this] { return !play->bossPaused; }, 40));
    frame();
    EXPECT_TRUE(shows({play->boss}, "boss0_10.png")) << "the boss's loop, resumed";
}

TEST_F(PlayScene, OnlyTheLastDragOfAFrameMovesTheRoleAndItStaysInside) {
    start();
    touchBegan(320, 142);
    touchMoved(330, 142);
    touchMoved(300, 142);  // the delta of this move alone (-30) counts
    frame();
    EXPECT_EQ(play->role->getPosition(), Vec2(290, 142));
    touchMoved(5, 142);
    frame();
    EXPECT_EQ(play->role->getPosition(), Vec2(40, 142));
    // A move not yet applied is dropped by the release.
    touchMoved(105, 142);
    touchEnded(105, 142);
    frame();
    EXPECT_EQ(play->role->getPosition().x, 40);
    // While the jump runs no touch is claimed.
    touchBegan(320, 142);
    touchMoved(420, 142);
    frame();
    EXPECT_EQ(play->role->getPosition().x, 40);
}

TEST_F(PlayScene, AMissedJumpEndsTheGameAndShowsTheResultASecondLater) {
    start();
    holdBossAt(Vec2(100, 900));
    tap(kW / 2, 142);
    seconds(1.2);
    frame();
    EXPECT_TRUE(play->gameOver);
    EXPECT_FALSE(play->resultLayer->isVisible());
    const Vec2 stopped = play->boss->getPosition();
    seconds(0.5);
    EXPECT_EQ(play->boss->getPosition(), stopped);
    seconds(0.5);
    frame();
    EXPECT_TRUE(play->resultLayer->isVisible());
    EXPECT_FALSE(play->gameLayer->isVisible());
    EXPECT_EQ(shownDigits(play->resultLayer, RQ_Play::kResultScoreTag), "0");
    // A score equal to the best is not saved.
    EXPECT_EQ(data.stored().count("info_best_num"), 0u);
}

TEST_F(PlayScene, TheResultShowsTheScoreAndANewBestIsSaved) {
    start();
    RQ_App::getInstance()->bestScore = 9;
    RQ_App::getInstance()->score = 12;
    missAJump();
    EXPECT_EQ(RQ_App::getInstance()->bestScore, 12);
    EXPECT_EQ(data.stored().at("info_best_num").intValue(), 12);
    // Score cells of over09.png (66 x 100) hang from (W/2, H - 270); best cells of best09.png (28 x 38)
    // from (W/2, H - 500).
    EXPECT_EQ(game_test::readDigits("over09.png", 320 - 66, 1136 - 270 - 100, 2, 66), "12");
    EXPECT_EQ(game_test::readDigits("best09.png", 320 - 28, 1136 - 500 - 38, 2, 28), "12");
}

TEST_F(PlayScene, TheResultButtonsStartAgainGoToTheTitleAndShowTheLeaderboard) {
    fern_test::PresentingWindow window;
    start();
    missAJump();
    // Rows of a canvas taller than 3:2: again 393, main 259, leaderboard 139.
    tap(kW / 2, 139);
    EXPECT_EQ(runningLayer<RQ_Play>(), play);
    EXPECT_NE(dynamic_cast<host::LeaderboardViewController*>(window.root.presentedViewController()), nullptr);

    tap(kW / 2, 393);
    seconds(0.6);
    RQ_Play* again = runningLayer<RQ_Play>();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, play);
    EXPECT_EQ(RQ_App::getInstance()->score, 0);

    play = again;
    missAJump();
    tap(kW / 2, 259);
    seconds(0.6);
    EXPECT_NE(runningLayer<RQ_Menu>(), nullptr);
}

TEST_F(PlayScene, AnInterstitialComesAtEveryThirdGameOverAndNeverWithoutAFrequency) {
    game_test::InterstitialRequests requests;
    start();
    missAJump();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(RQ_App::getInstance()->gameOverCount, 0);  // no frequency: the count stays

    host::Analytics::shared().setServedParameter("chaping", "3");
    std::vector<int> seen;
    for (int gameOver = 1; gameOver <= 7; ++gameOver) {
        play->showResult(nullptr);
        seen.push_back(requests.count());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
}

TEST_F(PlayScene, CloudsComeEveryFiveSecondsFromTheSideTheDrawPicks) {
    // Side draw 0.28 (x1000 mod 10 = 9: from the right), two heights of which the right one is used,
    // the crossing time 5 + 5 x 0.5.
    random.crand = {600000000, 1073741824, 0, 1073741824};
    start();
    auto clouds = [this] {
        int count = 0;
        for (fern::Node* child : play->getChildren()) count += child->getLocalZOrder() == 5;
        return count;
    };
    frames(299);
    EXPECT_EQ(clouds(), 0);
    ASSERT_TRUE(framesUntil([&] { return clouds() == 1; }, 3));
    EXPECT_TRUE(random.crand.empty());
    fern::Node* cloud = nullptr;
    for (fern::Node* child : play->getChildren()) {
        if (child->getLocalZOrder() == 5) cloud = child;
    }
    EXPECT_EQ(cloud->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(cloud->getPositionX(), kW);
    EXPECT_NEAR(cloud->getPositionY(), 500 + 0.5f * (kH - 500), 0.01f);
    frames(2);
    EXPECT_LT(cloud->getPositionX(), kW);  // on its way left
    // 5 s later the next one enters from the left (every draw is 0 now); the first has crossed and gone
    // after 7.5 s.
    seconds(7.6);
    ASSERT_EQ(clouds(), 1);
    for (fern::Node* child : play->getChildren()) {
        if (child->getLocalZOrder() == 5) cloud = child;
    }
    EXPECT_EQ(cloud->getAnchorPoint(), Vec2(1, 1));
    EXPECT_TRUE(static_cast<fern::Sprite*>(cloud)->isFlippedX());
}

// The second launch of the next test; it runs only when that test starts it.
TEST_F(PlayScene, SecondLaunchShowsTheStoredBest) {
    const char* expected = std::getenv("GAME_EXPECTED_BEST");
    if (!expected) GTEST_SKIP() << "started by BestScoreSurvivesARestart";
    ::setenv("FERN_DATA_DIR", std::getenv("GAME_DATA_DIR"), 1);
    RQ_Menu::create();  // the title's first entry loads the record
    EXPECT_EQ(RQ_App::getInstance()->bestScore, std::atoi(expected));
    start();
    EXPECT_EQ(game_test::readDigits("best09.png", static_cast<int>(kW / 2 + 129), 8, 1, 28), expected);
}

TEST_F(PlayScene, BestScoreSurvivesARestart) {
    random.arc4 = {1, 1, 0, 1};
    RQ_Menu::create();  // the first entry writes the record
    start();
    holdBossAt(Vec2(kW / 2, 600));
    tap(kW / 2, 142);
    ASSERT_TRUE(framesUntil([this] { return play->state == 0 && !play->bossPaused; }));
    ASSERT_EQ(RQ_App::getInstance()->score, 1);
    missAJump();
    EXPECT_EQ(RQ_App::getInstance()->bestScore, 1);
    EXPECT_EQ(shownDigits(play->resultLayer, RQ_Play::kResultBestTag), "1");
    EXPECT_EQ(data.stored().at("info_best_num").intValue(), 1);

    // A new process over the same store.
    const std::string command =
        "GAME_EXPECTED_BEST=1 GAME_DATA_DIR=" + std::string(std::getenv("FERN_DATA_DIR")) + " /proc/" +
        std::to_string(getpid()) + "/exe --gtest_filter=PlayScene.SecondLaunchShowsTheStoredBest > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
