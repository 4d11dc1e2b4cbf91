// Menus: touch sequences through the GL view and the real dispatcher select, unselect and activate items;
// what claims nothing falls through to the layer behind; callbacks may tear the menu down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneInputKit.h"
#include "actions/ActionManager.h"
#include "base/Director.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/MenuItem.h"
#include "support/SceneTestKit.h"

using namespace fern;

namespace {

// Claims every touch one by one, behind the menu, and counts what it was offered.
class BackLayer : public Layer {
public:
    // Configures touch through the layer's own setters, so the layer sits in the dispatcher beside
    // the menus like other touchable layers, and hands the new reference to the autorelease pool.
    static BackLayer* create() {
        auto* layer = new BackLayer();
        layer->init();
        layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    // Counting happens before the claim, so a tap that falls through adds exactly one and a tap
    // the menu swallows adds nothing.
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public fern_test::SceneInputTest {
protected:
    // The base fixture runs first because it supplies the scene used here. The back layer gets z
    // order 0 while the tests add their menus at 1 or 2, so a menu is offered a touch first.
    void SetUp() override {
        SceneInputTest::SetUp();
        back = BackLayer::create();
        scene->addChild(back, 0);
    }

    // A 40 x 20 item centred at (x, y) of the canvas whose callback notes its name and sender.
    MenuItemLabel* makeItem(const std::string& name, float x, float y) {
        // The callback copies the name but captures the fixture by pointer, so it may run at any
        // time while the test itself lives.
        return makeItem(x, y, [this, name](Ref* sender) {
            activated.push_back(name);
            senders.push_back(sender);
        });
    }
    // The default label is evaluated anew for each call, so two items never share a node. The
    // label gets its size before the item is created, because the item takes its own size, and
    // with it the area that can be hit, from the label. With a centre of (100, 100), that area is
    // x 80 to 120 and y 90 to 110.
    MenuItemLabel* makeItem(float x, float y, const MenuCallback& callback,
                            Node* label = fern_test::newNode()) {
        label->setContentSize(Size(40, 20));
        MenuItemLabel* item = MenuItemLabel::create(label, callback);
        // The menu's origin sits at the centre of the canvas.
        item->setPosition(Vec2(x - 160, y - 240));
        return item;
    }

    // The order of the list matters: an item's index becomes its z order, so a later item lies in
    // front of an earlier one.
    Menu* addMenu(std::initializer_list<MenuItem*> items) {
        Vector<MenuItem*> list;
        for (MenuItem* item : items) list.pushBack(item);
        Menu* menu = Menu::createWithArray(list);
        scene->addChild(menu, 1);
        return menu;
    }

    // Steps the action manager directly instead of running the main loop, so a test decides
    // exactly how much time an animation has seen.
    static void advanceActions(float seconds) {
        Director::getInstance()->getActionManager()->update(seconds);
    }

    BackLayer* back = nullptr;
    // Both lists grow together, one entry for each activation of a named item, and are not emptied
    // between the taps of a test.
    std::vector<std::string> activated;
    std::vector<Ref*> senders;
};

TEST_F(MenuTest, ATapSelectsZoomsAndActivatesTheItemOnce) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    addMenu({item});

    touchBegan(100, 100);
    EXPECT_TRUE(item->isSelected());
    advanceActions(0);  // the zoom's first step
    // A twentieth of a second leaves the zoom unfinished, so the scale must lie strictly between
    // its start and 1.2.
    advanceActions(0.05f);
    EXPECT_GT(item->getScale(), 1.0f);
    EXPECT_LT(item->getScale(), 1.2f);
    EXPECT_TRUE(activated.empty());

    // The finger lifts while the zoom is still under way, which is what makes the exact scale of 1
    // below meaningful.
    touchEnded(100, 100);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activated, std::vector<std::string>{"start"});
    EXPECT_EQ(senders, std::vector<Ref*>{item});
    EXPECT_EQ(item->getScale(), 1.0f) << "activation snaps back";
    EXPECT_EQ(back->began, 0) << "the menu swallowed the touch";
}

TEST_F(MenuTest, OnlyLiftingTheFingerOverTheItemActivatesIt) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    addMenu({item});

    // The item covers x 80 to 120 and y 90 to 110, so (200, 300) is off it and (110, 95) further
    // down is on it again.
    touchBegan(100, 100);
    touchMoved(200, 300);
    EXPECT_FALSE(item->isSelected()) << "slid off";
    touchEnded(200, 300);
    EXPECT_TRUE(activated.empty());

    touchBegan(100, 100);
    touchMoved(200, 300);
    touchMoved(110, 95);
    EXPECT_TRUE(item->isSelected()) << "back on";
    touchEnded(110, 95);
    EXPECT_EQ(activated, std::vector<std::string>{"start"});
}

TEST_F(MenuTest, TheFrontMostItemWinsAndItemsTakeTheirIndexAsZ) {
    MenuItemLabel* under = makeItem("under", 100, 100);
    MenuItemLabel* over = makeItem("over", 110, 100);
    Menu* menu = addMenu({under, over});
    EXPECT_EQ(under->getLocalZOrder(), 0);
    EXPECT_EQ(over->getLocalZOrder(), 1);
    EXPECT_EQ(menu->getContentSize(), Size(320, 480));
    EXPECT_EQ(menu->getPosition(), Vec2(160, 240));

    // The items cover x 80 to 120 and x 90 to 130. At 105 both are hit and the one in front wins;
    // at 85 only the lower one is there.
    tap(105, 100);
    tap(85, 100);
    EXPECT_EQ(activated, (std::vector<std::string>{"over", "under"}));
}

TEST_F(MenuTest, WhatCannotBeHitClaimsNothingAndFallsThrough) {
    // Each row changes one thing about a menu that would otherwise take the tap. The moved item's
    // position is relative to the menu: (-100, -100) is (60, 140) on the canvas, well away from
    // the tap at (100, 100).
    struct Case {
        const char* name;
        void (*prepare)(Menu* menu, MenuItem* item, Node* holder);
    } cases[] = {
        {"outside every item", [](Menu*, MenuItem* item, Node*) { item->setPosition(Vec2(-100, -100)); }},
        {"disabled item", [](Menu*, MenuItem* item, Node*) { item->setEnabled(false); }},
        {"invisible item", [](Menu*, MenuItem* item, Node*) { item->setVisible(false); }},
        {"disabled menu", [](Menu* menu, MenuItem*, Node*) { menu->setEnabled(false); }},
        {"invisible menu", [](Menu* menu, MenuItem*, Node*) { menu->setVisible(false); }},
        {"invisible parent", [](Menu*, MenuItem*, Node* holder) { holder->setVisible(false); }},
    };
    for (const Case& c : cases) {
        Node* holder = fern_test::newNode();
        scene->addChild(holder, 1);
        MenuItemLabel* item = makeItem("start", 100, 100);
        Menu* menu = Menu::create(item, nullptr);
        holder->addChild(menu);
        c.prepare(menu, item, holder);
        // The back layer is shared by the rows, so its count starts over for each.
        back->began = 0;

        tap(100, 100);
        EXPECT_EQ(back->began, 1) << c.name;
        EXPECT_TRUE(activated.empty()) << c.name;
        // Without this, a menu from an earlier row would stay in the scene during the next one.
        holder->removeFromParent();
    }
}

TEST_F(MenuTest, ADisabledItemsActivateDoesNothing) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    item->setEnabled(false);
    // Called directly, with no menu or touch involved, so the item itself has to check whether it
    // is enabled.
    item->activate();
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, RemovingTheTrackedItemLeavesNothingToActivate) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    Menu* menu = addMenu({item});
    touchBegan(100, 100);
    // The item goes while the menu is tracking a touch on it; the move and the lift that follow
    // still reach the menu.
    menu->removeChild(item);
    touchMoved(101, 101);
    touchEnded(101, 101);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, LeavingTheSceneDropsTheTrackedTouch) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    Menu* menu = addMenu({item});
    // Removal drops the parent's reference, so the test holds its own until the scene has taken
    // the menu back.
    menu->retain();
    touchBegan(100, 100);
    menu->removeFromParent();
    EXPECT_FALSE(item->isSelected());

    scene->addChild(menu, 1);
    menu->release();
    // Ends the touch begun before the removal, so the tap after it is a new one.
    touchCancelled(100, 100);
    tap(100, 100);
    EXPECT_EQ(activated, std::vector<std::string>{"start"}) << "waiting again for a new touch";
}

TEST_F(MenuTest, ACancelledTouchUnselectsWithoutActivating) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    addMenu({item});
    touchBegan(100, 100);
    touchCancelled(100, 100);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(activated.empty());
    tap(100, 100);
    EXPECT_EQ(activated.size(), 1u);
}

// Callbacks that tear down what called them; the sanitizer build checks nothing is touched after.
TEST_F(MenuTest, ACallbackMayReplaceTheSceneOrRemoveItsMenuOrItsItem) {
    Director* director = Director::getInstance();
    // The tracked node reports its destruction through this flag's address, so the flag is
    // declared before the node.
    bool labelDestroyed = false;
    auto* label = new fern_test::TrackedNode(&labelDestroyed);
    label->autorelease();
    Scene* next = Scene::create();
    MenuItemLabel* replacing = makeItem(
        100, 100, [&](Ref*) { director->replaceScene(next); }, label);
    MenuItemLabel* removingItself =
        makeItem(100, 300, [](Ref* sender) { static_cast<Node*>(sender)->removeFromParent(); });
    Menu* menu = addMenu({replacing, removingItself});

    tap(100, 300);
    EXPECT_EQ(menu->getChildrenCount(), 1u);

    // Declared before the assignment because the callback captures the variable by reference and
    // reads it only when tapped, when it already holds the menu.
    Menu* other = nullptr;
    other = Menu::create(makeItem(200, 100, [&other](Ref*) { other->removeFromParent(); }), nullptr);
    scene->addChild(other, 2);
    tap(200, 100);
    EXPECT_EQ(other->getParent(), nullptr);

    tap(100, 100);
    // The replacement is carried out by the main loop, not inside the callback, so the old scene
    // is still in place when the tap returns.
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_TRUE(labelDestroyed) << "the old scene went with its menu";
    tap(100, 100);  // nothing left to claim it
}

TEST_F(MenuTest, ADisabledLabelItemIsGreyAndGetsItsColourBack) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    Node* label = item->getChildren().at(0);
    item->setColor(Color3B(10, 20, 30));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    EXPECT_EQ(label->getDisplayedColor(), Color3B(126, 126, 126)) << "the label follows the item";
    // Disabling twice must not save the grey as the colour to restore; otherwise enabling would
    // give 126, 126, 126 instead of 10, 20, 30.
    item->setEnabled(false);
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30)) << "the first backup holds";
}

TEST_F(MenuTest, ANewLabelComesInBeforeTheOldGoes) {
    MenuItemLabel* item = makeItem("start", 100, 100);
    // Kept for comparing addresses only, since the item may hold the last reference to it.
    Node* old = item->getChildren().at(0);
    Node* replacement = fern_test::newNode();
    replacement->setContentSize(Size(60, 30));
    item->setLabel(replacement);
    EXPECT_EQ(item->getContentSize(), Size(60, 30));
    EXPECT_EQ(replacement->getAnchorPoint(), Vec2::ZERO);
    ASSERT_EQ(item->getChildrenCount(), 1u);
    EXPECT_EQ(item->getChildren().at(0), replacement);
    EXPECT_NE(old, replacement);
}

TEST_F(MenuTest, DescriptionsNameClassAndTag) {
    struct Case {
        Node* node;
        const char* expected;
    };
    Layer* layer = Layer::create();
    LayerColor* color = LayerColor::create();
    LayerGradient* gradient = LayerGradient::create();
    Menu* menu = Menu::create(nullptr);
    // A menu without items and an item without label or callback are both valid here; the item's
    // description names the base class and writes its tag in lower case.
    MenuItemLabel* item = MenuItemLabel::create(nullptr, nullptr);
    for (Node* node : std::initializer_list<Node*>{layer, color, gradient, menu, item}) node->setTag(3);
    const Case cases[] = {
        {layer, "<Layer | Tag = 3>"},
        {color, "<LayerColor | Tag = 3>"},
        {gradient, "<LayerGradient | Tag = 3>"},
        {menu, "<Menu | Tag = 3>"},
        {item, "<MenuItem | tag = 3>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.node->getDescription(), c.expected);
    EXPECT_EQ(kZoomActionTag, -1061138430);
}

}  // namespace
