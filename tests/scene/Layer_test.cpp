// Layers: their touch, keyboard and accelerometer listeners, fed through the real dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneInputKit.h"
#include "base/Acceleration.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "host/app/Application.h"
#include "host/input/MotionManager.h"
#include "host/app/RunLoop.h"
#include "platform/ios/FernAccelerometerDispatcher.h"
#include "scene/Layer.h"
#include "scene/Menu.h"
#include "scene/MenuItem.h"
#include "support/DirectorFixtures.h"

using namespace fern;

namespace {

using Log = std::vector<std::string>;

// A layer that notes every input operation it receives; its one-by-one began claims the touch when
// `claims` is set.
class RecordingLayer : public Layer {
public:
    // The layer only borrows the log, which must outlive it. The constructor is private, so every
    // layer comes through here, initialised and autoreleased.
    static RecordingLayer* create(Log* log, const std::string& name) {
        auto* layer = new RecordingLayer(log, name);
        layer->init();
        layer->autorelease();
        return layer;
    }

    // The answer decides what follows: a layer that returns false hears nothing more of that
    // touch, neither moves nor its end.
    bool onTouchBegan(Touch*, Event*) override {
        note("began");
        return claims;
    }
    void onTouchMoved(Touch*, Event*) override { note("moved"); }
    void onTouchEnded(Touch*, Event*) override { note("ended"); }
    void onTouchCancelled(Touch*, Event*) override { note("cancelled"); }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        // The number of touches is noted so that one call with two touches reads differently from
        // two calls with one each.
        note("touches began " + std::to_string(touches.size()));
    }
    void onTouchesMoved(const std::vector<Touch*>& touches, Event*) override {
        note("touches moved " + std::to_string(touches.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>& touches, Event*) override {
        note("touches ended " + std::to_string(touches.size()));
    }
    void onAcceleration(Acceleration* acceleration, Event*) override {
        // The conversion to int drops fractions, so the samples fed in by the tests are whole
        // numbers.
        note("acceleration " + std::to_string(int(acceleration->x)) + " " +
             std::to_string(int(acceleration->y)));
    }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override {
        note("pressed " + std::to_string(int(key)));
    }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override {
        note("released " + std::to_string(int(key)));
    }
    void update(float) override { note("update"); }

    // May be changed between touches; it is read afresh at each began.
    bool claims = true;

private:
    RecordingLayer(Log* log, std::string name) : _log(log), _name(std::move(name)) {}
    void note(const std::string& what) { _log->push_back(_name + " " + what); }

    Log* _log;
    std::string _name;
};

class LayerTest : public fern_test::SceneInputTest {
protected:
    // The scene keeps the layer and the test holds only a plain pointer. A higher z puts the layer
    // in front, where it hears a touch first.
    RecordingLayer* addLayer(const std::string& name, int z = 0) {
        RecordingLayer* layer = RecordingLayer::create(&log, name);
        scene->addChild(layer, z);
        return layer;
    }

    // Both fingers go down in one call, which makes them one phase. The cancel then ends them so
    // that no touch stays down; the recording layer does not override the all-at-once cancel, so
    // no note is expected for it.
    void twoFingersBegin() {
        const intptr_t ids[] = {1, 2};
        const float xs[] = {10, 20};
        const float ys[] = {10, 20};
        glView().handleTouchesBegin(2, ids, xs, ys);
        glView().handleTouchesCancel(2, ids, xs, ys);
    }

    Log log;
};

TEST_F(LayerTest, IsWindowSizedWithItsAnchorIgnoredAndHearsNothingUntilAsked) {
    RecordingLayer* layer = addLayer("layer");
    EXPECT_EQ(layer->getContentSize(), Size(320, 480));
    // The anchor keeps its central value but has no say in placement: the position sets the lower
    // left corner.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getTouchMode(), Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());

    tap(10, 10);
    // The tap passes through the view while the key event is handed straight to the dispatcher, so
    // both kinds of input are shown to go unheard.
    EventKeyboard key(EventKeyboard::KeyCode::KEY_BACK, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&key);
    EXPECT_TRUE(log.empty());
}

TEST_F(LayerTest, AllAtOnceGetsEveryTouchOfAPhaseInOneCallFromOneListener) {
    RecordingLayer* layer = addLayer("layer");
    layer->setTouchEnabled(true);
    // Enabling again must not register a second listener, which would put the same note in the log
    // twice.
    layer->setTouchEnabled(true);
    twoFingersBegin();
    EXPECT_EQ(log, (Log{"layer touches began 2"}));
}

TEST_F(LayerTest, ChangingTheModeOrSwallowingReplacesTheListener) {
    RecordingLayer* back = addLayer("back", 0);
    // The back layer picks its mode before touch is enabled and the front layer after, so both
    // orders are covered. For the front layer, the listener already registered for all touches at
    // once has to be exchanged for a one-by-one listener.
    back->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    back->setTouchEnabled(true);
    RecordingLayer* front = addLayer("front", 1);
    front->setTouchEnabled(true);
    front->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);

    tap(50, 50);
    EXPECT_EQ(log, (Log{"front began", "front ended"})) << "the front layer swallows what it claims";

    log.clear();
    // Changed while touch is on, so the live listener must be replaced to take the new setting.
    // Both layers now claim the touch, and each phase goes to the front one first.
    front->setSwallowsTouches(false);
    tap(50, 50);
    EXPECT_EQ(log, (Log{"front began", "back began", "front ended", "back ended"}));

    log.clear();
    front->claims = false;
    // Swallowing works only on a touch that was claimed. The front layer refuses this one, so it
    // gets no move and no end, and the layer behind gets all three phases.
    front->setSwallowsTouches(true);
    touchBegan(50, 50);
    touchMoved(60, 60);
    touchEnded(60, 60);
    EXPECT_EQ(log, (Log{"front began", "back began", "back moved", "back ended"}))
        << "a refused touch goes on to the layer behind";

    log.clear();
    // Both layers are switched off, so an entry in the log could only come from a listener left
    // behind or from one registered by the mode change.
    front->setTouchEnabled(false);
    back->setTouchEnabled(false);
    front->setTouchMode(Touch::DispatchMode::ALL_AT_ONCE);  // while off: nothing is registered
    tap(50, 50);
    EXPECT_TRUE(log.empty());
}

TEST_F(LayerTest, KeyboardListenerFollowsTheFlagAndItsKeypadName) {
    RecordingLayer* layer = addLayer("layer");
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);

    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    // Keypad and keyboard are two names for one flag, so this second enabling finds it already
    // set; the single press in the log shows that no second listener was added.
    layer->setKeyboardEnabled(true);
    dispatcher->dispatchEvent(&pressed);
    dispatcher->dispatchEvent(&released);
    EXPECT_EQ(log, (Log{"layer pressed 1", "layer released 1"}));

    log.clear();
    // Switched off by the other name than the one used last, which must still remove the shared
    // listener.
    layer->setKeypadEnabled(false);
    dispatcher->dispatchEvent(&pressed);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(layer->isKeypadEnabled());
}

TEST_F(LayerTest, ListenersArePausedWithTheLayerAndGoWithIt) {
    RecordingLayer* layer = addLayer("layer");
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    // Pausing silences the listeners without removing them: after resume the layer hears taps
    // again with nothing enabled anew.
    layer->pause();
    tap(10, 10);
    EXPECT_TRUE(log.empty());
    layer->resume();
    tap(10, 10);
    EXPECT_EQ(log, (Log{"layer began", "layer ended"}));

    log.clear();
    // The test holds no reference of its own, so the layer is not used after this line. Its touch
    // and key listeners must go with it, or the events below would reach a layer that has left the
    // scene.
    layer->removeFromParent();
    tap(10, 10);
    EventKeyboard key(EventKeyboard::KeyCode::KEY_BACK, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&key);
    EXPECT_TRUE(log.empty());
}

// The director's end frees every listener, a kept layer's touch listener among them. Under the next view
// the layer switches touch off and on again without reaching the freed listener (the address sanitizer
// reports it) or the ended dispatcher, and the next view's touches reach it.
TEST_F(LayerTest, ALayerKeptPastTheEndHearsTheNextViewsTouches) {
    RecordingLayer* layer = addLayer("kept");
    layer->setTouchEnabled(true);
    // The scene's reference goes when the director ends, so the test needs its own to carry the
    // layer across.
    layer->retain();
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    Scene* nextScene = Scene::create();
    nextScene->addChild(layer);
    // Given up only once the next scene holds the layer; released earlier, it could be destroyed
    // in between.
    layer->release();
    Director::getInstance()->runWithScene(nextScene);
    Director::getInstance()->mainLoop();
    // The layer still counts itself as enabled although its listener is gone, and enabling an
    // enabled layer registers nothing. It has to be switched off first for the next call to have
    // an effect.
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);

    const intptr_t id = 1;
    const float x = 10, y = 10;
    next.glView().handleTouchesBegin(1, &id, &x, &y);
    next.glView().handleTouchesEnd(1, &id, &x, &y);
    EXPECT_EQ(log, (Log{"kept touches began 1", "kept touches ended 1"}));
}

// The director's end cleans the running scene up, as a removal with cleanup does, and frees every listener:
// a layer and a menu kept from that scene are updated no more and ignore every tap under the next director,
// the menu's own touch listener gone. What the layer registers again works, once a frame and once a tap.
TEST_F(LayerTest, ALayerAndAMenuKeptFromTheRunningSceneWorkOnlyWithWhatIsRegisteredAgain) {
    RecordingLayer* layer = addLayer("kept");
    layer->setTouchEnabled(true);
    layer->scheduleUpdate();
    int activated = 0;
    Node* label = fern_test::newNode();
    // The label's size is the item's tap area: centred at (100, 100), it spans 80 to 120 across
    // and 90 to 110 up, so a tap at (10, 10) misses it.
    label->setContentSize(Size(40, 20));
    MenuItemLabel* item = MenuItemLabel::create(label, [&activated](Ref*) { ++activated; });
    // The menu's origin sits at the centre of the canvas: the item is centred at (100, 100).
    item->setPosition(Vec2(100 - 160, 100 - 240));
    Menu* menu = Menu::create(item, nullptr);
    // In front of the layer, so the menu takes the tap on its item before the layer can hear it.
    // The log below accordingly holds only the touch at (10, 10).
    scene->addChild(menu, 1);
    Director::getInstance()->mainLoop();
    tap(100, 100);
    tap(10, 10);
    // Both must be shown to work first, or their silence under the next director would prove
    // nothing. These are assertions, so the test stops here if they do not.
    ASSERT_EQ(activated, 1);
    ASSERT_EQ(log, (Log{"kept update", "kept touches began 1", "kept touches ended 1"}));
    layer->retain();
    menu->retain();
    fern_test::purgeDirector();

    NextGLView next;
    ASSERT_TRUE(next.open());
    // Fetched again after the purge; a pointer to the ended director must not be carried over.
    Director* director = Director::getInstance();
    Scene* nextScene = Scene::create();
    nextScene->addChild(layer);
    nextScene->addChild(menu, 1);
    layer->release();
    menu->release();
    director->runWithScene(nextScene);
    log.clear();
    // Three frames give a surviving update schedule several chances to show itself, and the two
    // taps then try the menu item and the open layer in turn.
    for (int frame = 0; frame < 3; ++frame) director->mainLoop();
    tap(next.glView(), 100, 100);
    tap(next.glView(), 10, 10);
    EXPECT_EQ(log, Log{}) << "no update and no touch";
    EXPECT_EQ(activated, 1) << "the menu ignores the tap";

    layer->scheduleUpdate();
    // Off and on again, because the layer's own flag outlived the listener it stood for.
    layer->setTouchEnabled(false);
    layer->setTouchEnabled(true);
    for (int frame = 0; frame < 3; ++frame) director->mainLoop();
    tap(next.glView(), 10, 10);
    // Three frames give three updates and one tap gives one pair of notes, so nothing from the old
    // scene runs alongside the new registrations.
    EXPECT_EQ(log, (Log{"kept update", "kept update", "kept update", "kept touches began 1",
                        "kept touches ended 1"}));
    EXPECT_EQ(activated, 1);
}

class LayerAccelerometerTest : public LayerTest {
protected:
    // The orientation belongs to the shared application, not to the fixture. Left in landscape, it
    // would turn the axes of samples in later tests.
    void TearDown() override {
        host::Application::shared().setStatusBarOrientation(
            host::Application::InterfaceOrientation::Portrait);
        LayerTest::TearDown();
    }
    // The motion manager is reached through a shared dispatcher, so its state outlasts a test;
    // that is why the tests switch the accelerometer off before they end.
    host::MotionManager& motion() {
        return FernAccelerometerDispatcher::sharedAccelerometerDispatcher()->motionManager();
    }
};

TEST_F(LayerAccelerometerTest, SamplesReachTheLayerInTheInterfacesAxesWhileEnabled) {
    RecordingLayer* layer = addLayer("layer");
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    EXPECT_TRUE(motion().isAccelerometerActive());
    // Enabling sets the default interval of 0.02 seconds, or 50 samples a second.
    EXPECT_DOUBLE_EQ(motion().accelerometerUpdateInterval(), 0.02);

    host::Application::shared().setStatusBarOrientation(
        host::Application::InterfaceOrientation::LandscapeRight);
    // The two axes differ so that a swap or a wrong sign shows. With the interface in landscape
    // right, the layer's x is the negated device y and its y is the device x: (2, 3) becomes (-3,
    // 2).
    motion().deliver({2, 3, 0, 0});
    // A delivered sample waits on the main queue, so the layer hears nothing until the queue is
    // drained.
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(log, (Log{"layer acceleration -3 2"}));

    log.clear();
    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(motion().isAccelerometerActive());
    // Delivered and drained just as before, so the empty log is due to the disabling and not to a
    // sample still waiting.
    motion().deliver({2, 3, 0, 0});
    host::RunLoop::main().drainMainQueue();
    EXPECT_TRUE(log.empty());
}

TEST_F(LayerAccelerometerTest, TheIntervalIsSetOnlyWhileEnabledAndRunning) {
    auto* idle = RecordingLayer::create(&log, "idle");
    // This layer joins no scene, which is what keeps it from running, so the test must hold the
    // reference itself.
    idle->retain();
    idle->setAccelerometerInterval(0.5);
    idle->setAccelerometerEnabled(true);
    // Tried both before and after enabling: being enabled is not enough while the layer is not
    // running, and the interval stays at the 0.02 that enabling set.
    idle->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(motion().accelerometerUpdateInterval(), 0.02) << "not running";
    idle->setAccelerometerEnabled(false);
    idle->release();

    RecordingLayer* layer = addLayer("layer");
    // The opposite half of the condition: this layer is in the scene but not yet enabled, so the
    // call has no effect either.
    layer->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(motion().accelerometerUpdateInterval(), 0.02) << "not enabled";
    layer->setAccelerometerEnabled(true);
    // Now the layer is both enabled and running, and only here does the new interval get through
    // to the motion manager.
    layer->setAccelerometerInterval(0.25);
    EXPECT_DOUBLE_EQ(motion().accelerometerUpdateInterval(), 0.25);
    layer->setAccelerometerEnabled(false);
}

}  // namespace
