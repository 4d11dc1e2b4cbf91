// The launch scene: three pages swiped on a white ground, dots, the start item on the third page only, an
// interstitial asked on every settled page, and the start item leading to the title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Director.h"
#include "base/__Array.h"
#include "game/LaunchLayer.h"
#include "game/RQ_Menu.h"
#include "game/WNScrollLayer.h"
#include "renderer/TextureCache.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/MenuItem.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "tests/game/GameSceneKit.h"

using fern::Vec2;

namespace {

// The launch layer running alone in its scene on the game's canvas of 640 x 1136 points.
class LaunchSceneTest : public game_test::GameSceneTest {
protected:
    // The request counter is made before the layer, so a request made while the layer enters its
    // scene would be counted as well. A failed ASSERT here keeps the test body from running with
    // null pointers.
    void SetUp() override {
        GameSceneTest::SetUp();
        requests = std::make_unique<game_test::InterstitialRequests>();
        layer = LaunchLayer::create();
        ASSERT_NE(layer, nullptr);
        run(layer);
        scene = fern::Director::getInstance()->getRunningScene();
        // The scroll layer is picked out by its type among the layer's direct children.
        for (fern::Node* child : layer->getChildren()) {
            if (auto* found = dynamic_cast<WNScrollLayer*>(child)) scroll = found;
        }
        ASSERT_NE(scroll, nullptr);
    }

    // A horizontal swipe of `dx` points across the middle of the screen, then the page's 0.15 s scroll.
    void swipe(float dx) {
        // The finger goes half way, then lifts at the full distance: a swipe of -60 runs through x
        // = 320, 290 and 260. The 0.25 s wait outlasts the scroll, so the page has settled when
        // the call returns.
        touchBegan(320, 568);
        touchMoved(320 + dx / 2, 568);
        touchEnded(320 + dx, 568);
        seconds(0.25);
    }
    // The tests compare textures by pointer, which relies on the cache giving back the same object
    // for the same file.
    static fern::Texture2D* picture(const std::string& file) {
        return fern::Director::getInstance()->getTextureCache()->addImage(file);
    }

    int interstitialsAsked() const { return requests->count(); }
    bool startShown() const { return layer->getStartItem()->isVisible(); }

    std::unique_ptr<game_test::InterstitialRequests> requests;
    LaunchLayer* layer = nullptr;
    WNScrollLayer* scroll = nullptr;
    // Kept to be compared with the running scene after the start item is tapped.
    fern::Scene* scene = nullptr;
};

TEST_F(LaunchSceneTest, ThreePagesOnWhiteWithDotsAndAHiddenStartItem) {
    fern::Node* background = nullptr;
    fern::Menu* menu = nullptr;
    for (fern::Node* child : layer->getChildren()) {
        if (dynamic_cast<fern::LayerColor*>(child)) background = child;
        if (auto* found = dynamic_cast<fern::Menu*>(child)) menu = found;
    }
    ASSERT_NE(background, nullptr);
    // The ground at -1 lies behind the pages at 0, and the menu at 10 in front of both.
    EXPECT_EQ(background->getLocalZOrder(), -1);
    EXPECT_EQ(background->getColor(), fern::Color3B::WHITE);
    EXPECT_EQ(background->getContentSize(), fern::Size(640, 1136));
    EXPECT_EQ(scroll->getLocalZOrder(), 0);

    EXPECT_EQ(scroll->getCurrentPage(), 0);
    EXPECT_EQ(scroll->getDelegate(), layer);
    fern::__Array* dots = scroll->getPageDots();
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->data->count, 3);
    // Page 0 is the current one, so its dot is red and the next one gray.
    EXPECT_EQ(static_cast<fern::Sprite*>(dots->data->objects[0])->getTexture(), picture("RedDot.png"));
    EXPECT_EQ(static_cast<fern::Sprite*>(dots->data->objects[1])->getTexture(), picture("GrayDot.png"));

    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 10);
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
    fern::MenuItemLabel* item = layer->getStartItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getParent(), menu);
    // The menu sits at the origin, so the item's position is also its place on the canvas; the
    // last test taps exactly there.
    EXPECT_EQ(item->getPosition(), Vec2(320, 120));
    EXPECT_FALSE(item->isVisible());
    fern::Label* label = nullptr;
    for (fern::Node* child : item->getChildren()) {
        if (auto* found = dynamic_cast<fern::Label*>(child)) label = found;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "启动");
    EXPECT_EQ(label->getSystemFontName(), "arial");
    EXPECT_EQ(label->getSystemFontSize(), 28);
    EXPECT_EQ(label->getColor(), fern::Color3B::BLACK);

    EXPECT_EQ(interstitialsAsked(), 0) << "nothing is asked for the first page";
}

TEST_F(LaunchSceneTest, TheStartItemShowsOnTheThirdPageOnlyAndEverySettledPageAsksForAnInterstitial) {
    // 50 and 60 points lie on either side of the swipe threshold: the first leaves page 0 in
    // place, the second turns the page.
    swipe(-50);
    EXPECT_EQ(scroll->getCurrentPage(), 0);
    EXPECT_EQ(interstitialsAsked(), 0) << "50 points are no swipe";

    swipe(-60);
    EXPECT_EQ(scroll->getCurrentPage(), 1);
    EXPECT_FALSE(startShown());
    swipe(-60);
    EXPECT_EQ(scroll->getCurrentPage(), 2);
    EXPECT_TRUE(startShown());
    EXPECT_EQ(interstitialsAsked(), 2);

    // Beyond the last page: the same page again, asked again.
    swipe(-60);
    EXPECT_EQ(scroll->getCurrentPage(), 2);
    EXPECT_TRUE(startShown());
    EXPECT_EQ(interstitialsAsked(), 3);

    // Going back to page 1 hides the item again, and a page visited before still asks, which makes
    // the fourth request.
    swipe(60);
    EXPECT_EQ(scroll->getCurrentPage(), 1);
    EXPECT_FALSE(startShown());
    EXPECT_EQ(interstitialsAsked(), 4);
}

TEST_F(LaunchSceneTest, TheStartItemPushesTheTitleAboveTheLaunchScene) {
    // The item is hidden until page 2, so two swipes must come before the tap.
    swipe(-60);
    swipe(-60);
    ASSERT_TRUE(startShown());
    tap(320, 120);
    frames(2);
    EXPECT_NE(fern::Director::getInstance()->getRunningScene(), scene);
    EXPECT_NE(runningLayer<RQ_Menu>(), nullptr);
}

}  // namespace
