// The paged scroll layer: its row of pages, the dots, and swipes through the real dispatcher turning pages
// within the limits or, in loop mode, around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "base/__Array.h"
#include "scene/Sprite.h"
#include "game/WNScrollLayer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "tests/game/GameSceneKit.h"

using fern::Vec2;

namespace {

// Keeps the page numbers in the order they were told, so a test can check how often and at what
// moment the layer reports, and not only the last page.
class RecordingPageDelegate : public WNScrollLayerDelegate {
public:
    void onPageChanged(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// Reaches the layer's state that only the layer itself reads.
class ProbedScrollLayer : public WNScrollLayer {
public:
    // Builds in two steps like the engine's own create methods. A layer that fails to initialise
    // is deleted directly, since it is not yet in the autorelease pool; one that succeeds belongs
    // to the pool until a parent retains it.
    static ProbedScrollLayer* create(fern::__Array* pages) {
        auto* layer = new ProbedScrollLayer();
        if (!layer->initWithArray(pages)) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    fern::extension::ScrollView* view() const { return scrollView; }
    fern::__Array* rowOfPages() const { return loopPages; }
};

// A running scene on a canvas of 320 x 480 points.
class PagedScrollTest : public game_test::GameSceneTest {
protected:
    PagedScrollTest() : GameSceneTest({320, 480}) {}

    void SetUp() override {
        GameSceneTest::SetUp();
        scene = fern::Scene::create();
        fern::Director::getInstance()->runWithScene(scene);
        frames(2);
    }

    // A horizontal swipe of `dx` points across the middle of the screen.
    void swipe(float dx, float fromX = 160) {
        // The finger goes down, moves half way, moves to the end and lifts there. For a dx of -60
        // the touches lie at x 160, 130, 100 and 100.
        touchBegan(fromX, 240);
        touchMoved(fromX + dx / 2, 240);
        touchMoved(fromX + dx, 240);
        touchEnded(fromX + dx, 240);
    }
    // A page's 0.15 s scroll and a little more.
    void settle() {
        // Fifteen steps of 1/60 s make 0.25 s. The first step of an action only starts its clock,
        // which leaves about 0.23 s for the 0.15 s scroll. Only the scheduler is stepped here.
        for (int i = 0; i < 15; ++i) fern::Director::getInstance()->getScheduler()->update(1.0f / 60);
    }
    // The cache hands out one texture per file, so comparing pointers tells which picture a sprite
    // shows.
    static fern::Texture2D* picture(const std::string& file) {
        return fern::Director::getInstance()->getTextureCache()->addImage(file);
    }

    // The pictures repeat after three pages: loading-1, loading-2, loading-3, then loading-1
    // again.
    static fern::__Array* pagesOf(int count) {
        auto* pages = fern::__Array::createWithCapacity(count);
        for (int i = 0; i < count; ++i) {
            pages->addObject(fern::Sprite::create("loading-" + std::to_string(i % 3 + 1) + ".png"));
        }
        return pages;
    }

    // A layer of `count` pages in the running scene, with dots and the recording delegate.
    ProbedScrollLayer* makeLayer(int count) {
        // The scene retains the layer, and the caller gets a borrowed pointer that is good until
        // the layer is removed. All layers of a test report to the fixture's one delegate, so a
        // test that makes several clears its list in between.
        ProbedScrollLayer* layer = ProbedScrollLayer::create(pagesOf(count));
        scene->addChild(layer);
        layer->setDelegate(&delegate);
        layer->createPageDots("GrayDot.png", "RedDot.png");
        return layer;
    }

    // Which dot is red, or -1 for none.
    static int redDot(WNScrollLayer* layer) {
        // A dot is recognised by its texture. If more than one were red, the last would be
        // returned.
        fern::__Array* dots = layer->getPageDots();
        int red = -1;
        for (int64_t i = 0; i < dots->data->count; ++i) {
            auto* dot = static_cast<fern::Sprite*>(dots->data->objects[i]);
            if (dot->getTexture() == picture("RedDot.png")) red = static_cast<int>(i);
        }
        return red;
    }

    fern::Scene* scene = nullptr;
    RecordingPageDelegate delegate;
    const float W = 320;
};

// Three pages make a row of five sprites, with centres at x 160, 480, 800, 1120 and 1440. Page p
// stands at index p + 1, so its content offset is -(p + 1) * 320, which is -320 for page zero.
TEST_F(PagedScrollTest, PagesStandInARowWithACopyAtEachEndAndPageZeroShows) {
    ProbedScrollLayer* layer = ProbedScrollLayer::create(pagesOf(3));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_FALSE(layer->isLoopEnabled());
    EXPECT_EQ(layer->getDelegate(), nullptr);

    fern::__Array* row = layer->rowOfPages();
    ASSERT_EQ(row->data->count, 5);
    for (int j = 0; j < 5; ++j) {
        auto* page = static_cast<fern::Sprite*>(row->data->objects[j]);
        EXPECT_EQ(page->getPosition(), Vec2((j + 0.5f) * W, 240)) << j;
        EXPECT_EQ(page->getParent(), layer->view()->getContainer());
    }
    // The copies show the last and the first page's pictures.
    EXPECT_EQ(static_cast<fern::Sprite*>(row->data->objects[0])->getTexture(), picture("loading-3.png"));
    EXPECT_EQ(static_cast<fern::Sprite*>(row->data->objects[4])->getTexture(), picture("loading-1.png"));

    fern::extension::ScrollView* view = layer->view();
    EXPECT_EQ(view->getParent(), layer);
    EXPECT_EQ(view->getDirection(), fern::extension::ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(view->getContentSize(), fern::Size(5 * W, 480));
    EXPECT_EQ(view->getContentOffset(), Vec2(-W, 0));
    EXPECT_EQ(view->getDelegate(), layer);
}

TEST_F(PagedScrollTest, DotsSit40ApartAbove40TheBottomCentreWithTheCurrentOneRed) {
    WNScrollLayer* layer = makeLayer(3);
    fern::__Array* dots = layer->getPageDots();
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(dots->data->count, 3);
    // The row of dots is centred on the middle of the 320 point canvas: 160, with one dot 40 to
    // each side.
    const float xs[] = {120, 160, 200};
    for (int i = 0; i < 3; ++i) {
        auto* dot = static_cast<fern::Sprite*>(dots->data->objects[i]);
        EXPECT_EQ(dot->getPosition(), Vec2(xs[i], 40));
        EXPECT_EQ(dot->getParent(), layer);
        EXPECT_EQ(dot->getLocalZOrder(), 100);
    }
    EXPECT_EQ(redDot(layer), 0);

    // Handing in the array already held changes nothing; another replaces it.
    layer->setPageDots(dots);
    EXPECT_EQ(layer->getPageDots(), dots);
    auto* other = fern::__Array::create();
    layer->setPageDots(other);
    EXPECT_EQ(layer->getPageDots(), other);
}

TEST_F(PagedScrollTest, OnlyASwipeLongerThan50PointsTurnsThePage) {
    struct Case {
        float dx;
        int page;
        std::vector<int> told;
    };
    // A swipe of exactly 50 points either way is still too short, and the delegate then hears
    // nothing at all. Half a point more turns the page.
    const Case cases[] = {
        {-50, 0, {}},
        {50, 0, {}},
        {-30, 0, {}},
        {-50.5f, 1, {1}},
    };
    for (const Case& c : cases) {
        WNScrollLayer* layer = makeLayer(3);
        delegate.pages.clear();
        swipe(c.dx);
        settle();
        EXPECT_EQ(layer->getCurrentPage(), c.page) << c.dx;
        EXPECT_EQ(delegate.pages, c.told) << c.dx;
        // The old layer has to go before the next pass, or it would get the next swipe too and
        // report to the same delegate.
        scene->removeChild(layer);
    }
}

TEST_F(PagedScrollTest, ALeftSwipeShowsTheNextPageAfterTheScrollAndTellsTheDelegateAtOnce) {
    ProbedScrollLayer* layer = makeLayer(3);
    // Lifting the finger changes the page number, the dots and the delegate's list at once. The
    // content offset moves only as the scheduler is stepped, which is why it is checked before and
    // after settle().
    swipe(-60);
    EXPECT_EQ(layer->getCurrentPage(), 1);
    EXPECT_EQ(delegate.pages, (std::vector<int>{1})) << "told before the scroll ends";
    EXPECT_EQ(redDot(layer), 1);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0)) << "the scroll has not started";
    settle();
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-2 * W, 0));

    swipe(80);
    settle();
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_EQ(redDot(layer), 0);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0));
    EXPECT_EQ(delegate.pages, (std::vector<int>{1, 0}));
}

TEST_F(PagedScrollTest, WithoutLoopASwipeBeyondEitherEndStaysAndTellsTheSamePageAgain) {
    ProbedScrollLayer* layer = makeLayer(3);
    swipe(60);
    settle();
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_EQ(redDot(layer), 0);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0));

    for (int i = 0; i < 3; ++i) {
        swipe(-60);
        settle();
    }
    EXPECT_EQ(layer->getCurrentPage(), 2);
    EXPECT_EQ(redDot(layer), 2);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-3 * W, 0));
    // The 0 comes from the swipe to the right on page zero. The three left swipes then give 1, 2
    // and 2 again, as the last one finds no further page. A delegate therefore must not take a
    // call as proof that the page changed.
    EXPECT_EQ(delegate.pages, (std::vector<int>{0, 1, 2, 2}));
}

TEST_F(PagedScrollTest, WithoutLoopThePagesDoNotFollowTheFinger) {
    ProbedScrollLayer* layer = makeLayer(3);
    // Thirty points are too few to turn the page, so this checks the offset while the finger is
    // still down and the page after it has lifted.
    touchBegan(200, 240);
    touchMoved(170, 240);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0));
    touchEnded(170, 240);
    EXPECT_EQ(layer->getCurrentPage(), 0);
}

TEST_F(PagedScrollTest, InLoopModeTheLastPageWrapsToTheFirstThroughItsCopy) {
    ProbedScrollLayer* layer = makeLayer(3);
    layer->setLoopEnabled(true);
    // Without animation the page is in place at once. The call also tells the delegate, so the
    // list is cleared after it and not before.
    layer->setCurrentPage(2, false);
    delegate.pages.clear();

    // The pages follow the finger.
    touchBegan(200, 240);
    touchMoved(170, 240);
    // Page two rests at -960, and the finger has moved 30 points to the left, so the offset is
    // -990.
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-3 * W - 30, 0));
    touchEnded(130, 240);
    // While the scroll runs, the current page is 3, one past the last real page. No dot stands for
    // it and the delegate is not told. Only when the scroll has ended does the layer go to the
    // real page zero at offset -320, turn the number back to 0 and tell the delegate once.
    EXPECT_EQ(layer->getCurrentPage(), 3) << "the copy of the first page";
    EXPECT_EQ(redDot(layer), -1);
    EXPECT_TRUE(delegate.pages.empty());
    settle();
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0));
    EXPECT_EQ(delegate.pages, (std::vector<int>{0}));
}

TEST_F(PagedScrollTest, InLoopModeTheFirstPageWrapsToTheLastThroughItsCopy) {
    ProbedScrollLayer* layer = makeLayer(3);
    layer->setLoopEnabled(true);
    swipe(60);
    // The mirror case: -1 stands for the copy of the last page at index 0 of the row. After the
    // scroll the layer rests on the real page two, at -3 * 320 = -960.
    EXPECT_EQ(layer->getCurrentPage(), -1);
    EXPECT_TRUE(delegate.pages.empty());
    settle();
    EXPECT_EQ(layer->getCurrentPage(), 2);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-3 * W, 0));
    EXPECT_EQ(delegate.pages, (std::vector<int>{2}));
}

TEST_F(PagedScrollTest, ASinglePageIsWhereEverySwipeEnds) {
    // Both modes must give the same result with one page. Without the loop each swipe meets an end
    // and tells page 0 again; with it each swipe comes back to page 0. Two swipes therefore tell 0
    // twice either way.
    for (bool loop : {false, true}) {
        ProbedScrollLayer* layer = makeLayer(1);
        layer->setLoopEnabled(loop);
        delegate.pages.clear();
        swipe(-60);
        settle();
        swipe(60);
        settle();
        EXPECT_EQ(layer->getCurrentPage(), 0) << loop;
        EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-W, 0)) << loop;
        EXPECT_EQ(delegate.pages, (std::vector<int>{0, 0})) << loop;
        scene->removeChild(layer);
    }
}

TEST_F(PagedScrollTest, SetCurrentPageTakesOnlyRealPages) {
    ProbedScrollLayer* layer = makeLayer(3);
    // With three pages, 3 and -1 are the numbers the copies have during a loop scroll. From
    // outside they are refused without a word to the delegate.
    layer->setCurrentPage(3, false);
    layer->setCurrentPage(-1, false);
    EXPECT_EQ(layer->getCurrentPage(), 0);
    EXPECT_TRUE(delegate.pages.empty());
    layer->setCurrentPage(2, false);
    EXPECT_EQ(layer->view()->getContentOffset(), Vec2(-3 * W, 0));
    EXPECT_EQ(delegate.pages, (std::vector<int>{2}));
}

TEST_F(PagedScrollTest, APageCopyTakesTheFramesOfThePageAndItsChildrenAndTheirTagZeroAction) {
    fern::Sprite* page = fern::Sprite::create("loading-2.png");
    fern::Sprite* badge = fern::Sprite::create("RedDot.png");
    badge->setPosition(Vec2(5, 6));
    // The scale is set to something other than 1 so that the check below can tell a property that
    // is left out from one that is copied.
    badge->setScale(3);
    page->addChild(badge, 4, 7);
    fern::Action* blink = fern::MoveBy::create(1, Vec2(10, 0));
    // The copy looks for a child's action by tag 0, so the move has to carry that tag to be taken
    // over.
    blink->setTag(0);
    badge->runAction(blink);

    // This layer only lends its copyPageNode; the page handed in is not one of its own.
    WNScrollLayer* layer = makeLayer(1);
    fern::Sprite* copy = layer->copyPageNode(page);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), page->getTexture());
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* badgeCopy = static_cast<fern::Sprite*>(copy->getChildren().at(0));
    EXPECT_EQ(badgeCopy->getTexture(), badge->getTexture());
    EXPECT_EQ(badgeCopy->getPosition(), Vec2(5, 6));
    EXPECT_EQ(badgeCopy->getLocalZOrder(), 4);
    EXPECT_EQ(badgeCopy->getTag(), 7);
    EXPECT_EQ(badgeCopy->getScale(), 1) << "other properties are not copied";
    // The copy of the move runs on the copied badge, the original stays with its own.
    scene->addChild(copy);
    // The first step of an action only starts its clock.
    fern::Director::getInstance()->getScheduler()->update(0.25f);
    // This step moves the copy: 10 points in 1 s make about 2.5 points in 0.25 s, from x 5 to
    // about 7.5. The check asks only for more than 5.
    fern::Director::getInstance()->getScheduler()->update(0.25f);
    EXPECT_GT(badgeCopy->getPosition().x, 5);
    EXPECT_EQ(badge->getActionByTag(0), blink);
    page->cleanup();  // never shown: the move would hold the badge
}

TEST_F(PagedScrollTest, NoPagesOrAPageThatIsNoSpriteMakesNoLayer) {
    EXPECT_EQ(WNScrollLayer::create(fern::__Array::create()), nullptr);
    EXPECT_EQ(WNScrollLayer::create(nullptr), nullptr);
    auto* mixed = pagesOf(1);
    auto* node = new fern::Node();
    // The array retains the node, so the release after it drops the test's own reference and
    // leaves the array as the owner.
    mixed->addObject(node);
    node->release();
    EXPECT_EQ(WNScrollLayer::create(mixed), nullptr);
}

}  // namespace
