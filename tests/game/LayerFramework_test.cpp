/*
 * Checks the scale factor and window size that a layer takes from the design resolution, and how a
 * pause layer blocks touches and reports to its delegate. The touch tests put a counting button
 * into the scene, lay a pause layer over or behind it and tap: a count of 0 means the pause layer
 * took the touch, 1 that it got through. The delegate test records the callbacks in order,
 * together with the layer's parent at the moment of closing.
 */
#include <gtest/gtest.h>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "game/WNLayer.h"
#include "game/WNPauseLayer.h"
#include "tests/scene/SceneInputKit.h"

namespace {

// A layer of its own kind, made the way the game's screens are.
class PlainWNLayer : public WNLayer {
public:
    // The layer is handed to the autorelease pool, so a caller that needs it for longer must
    // retain it or add it to a parent.
    static PlainWNLayer* create() {
        auto* layer = new PlainWNLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
};

// A pause layer as a caller would make one.
WNPauseLayer* newPauseLayer(WNPauseLayerDelegate* delegate) {
    auto* layer = new WNPauseLayer();
    EXPECT_TRUE(layer->init(delegate));
    layer->autorelease();
    return layer;
}

// Notes the callbacks in the order they arrive. The parent has to be read inside the close
// callback, because it is null once closeLayer has returned.
struct RecordingDelegate : WNPauseLayerDelegate {
    void onPauseLayerClose(WNPauseLayer* layer) override {
        calls.push_back("close");
        parentAtClose = layer->getParent();
    }
    void onPauseLayerAction1(WNPauseLayer*) override { calls.push_back("1"); }
    void onPauseLayerAction2(WNPauseLayer*) override { calls.push_back("2"); }
    void onPauseLayerAction3(WNPauseLayer*) override { calls.push_back("3"); }
    void onPauseLayerAction4(WNPauseLayer*) override { calls.push_back("4"); }
    std::vector<std::string> calls;
    fern::Node* parentAtClose = nullptr;
};

class LayerFrameworkTest : public fern_test::SceneInputTest {
protected:
    // A node behind everything that claims touches, as a button would.
    void addButton() {
        // The button's listener claims and swallows each touch that reaches it, so the counter
        // rises only when nothing ahead of it took the touch.
        button = fern_test::newNode();
        scene->addChild(button, 0);
        auto* listener = fern::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](fern::Touch*, fern::Event*) {
            ++buttonTouches;
            return true;
        };
        fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                    button);
    }

    fern::Node* button = nullptr;
    int buttonTouches = 0;
};

}  // namespace

TEST_F(LayerFrameworkTest, TheScaleFactorIsTwoOnlyForTheLargestTabletWindow) {
    struct Case {
        float width, height, factor;
    };
    // Both orientations of 2048 x 1536 give 2, while one point less in height already gives 1.
    const Case cases[] = {{2048, 1536, 2}, {1536, 2048, 2}, {2048, 1535, 1}, {640, 960, 1}};
    for (const Case& c : cases) {
        // The resolution is set before the layer is made, and each case makes a new layer, since
        // the values are taken at creation.
        glView().setDesignResolutionSize(c.width, c.height, fern::ResolutionPolicy::SHOW_ALL);
        PlainWNLayer* layer = PlainWNLayer::create();
        EXPECT_EQ(layer->scaleFactor, c.factor) << c.width << "x" << c.height;
        EXPECT_EQ(layer->winSize, fern::Size(c.width, c.height));
    }
}

TEST_F(LayerFrameworkTest, AModalPauseLayerTakesEveryTouch) {
    addButton();
    WNPauseLayer* pause = newPauseLayer(nullptr);
    scene->addChild(pause, 10);
    tap(100, 100);
    EXPECT_EQ(buttonTouches, 0);

    // Leaving the scene takes its listener with it.
    pause->removeFromParent();
    tap(100, 100);
    EXPECT_EQ(buttonTouches, 1);
}

TEST_F(LayerFrameworkTest, AFixedPriorityPauseLayerTakesTouchesToo) {
    addButton();
    WNPauseLayer* pause = newPauseLayer(nullptr);
    // Listeners with a negative fixed priority run before those ordered by the scene graph, so -5
    // beats the button although the layer's z-order of -10 puts it behind.
    pause->setTouchPriority(-5);
    scene->addChild(pause, -10);  // behind the button in the scene, yet first by its priority
    tap(100, 100);
    EXPECT_EQ(buttonTouches, 0);
}

TEST_F(LayerFrameworkTest, ANonModalPauseLayerLetsTouchesThrough) {
    addButton();
    WNPauseLayer* pause = newPauseLayer(nullptr);
    // Modality is switched off before the layer enters the scene; it then has no listener, and the
    // tap reaches the button even from under z-order 10.
    pause->setModal(false);
    scene->addChild(pause, 10);
    EXPECT_EQ(pause->listener, nullptr);
    tap(100, 100);
    EXPECT_EQ(buttonTouches, 1);
}

TEST_F(LayerFrameworkTest, ActionsAndCloseReachTheDelegateBeforeTheLayerLeaves) {
    RecordingDelegate delegate;
    WNPauseLayer* pause = newPauseLayer(&delegate);
    scene->addChild(pause);
    pause->notifyAction1();
    pause->notifyAction2();
    pause->notifyAction3();
    pause->notifyAction4();
    pause->closeLayer();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"1", "2", "3", "4", "close"}));
    EXPECT_EQ(delegate.parentAtClose, scene);
    EXPECT_EQ(pause->getParent(), nullptr);  // still held by the autorelease pool
}
