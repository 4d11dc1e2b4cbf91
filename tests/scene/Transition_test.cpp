// Scene transitions stepped frame by frame on a fixed clock: who is told of entering and leaving when, what
// the cross-fade shows half-way, and that input comes back on with the new scene, also when the fade
// cannot be set up.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "support/RenderTestKit.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouch.h"
#include "base/PoolManager.h"
#include "host/app/Clock.h"
#include "host/app/ManualClock.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Layer.h"
#include "scene/Scene.h"
#include "scene/TransitionCrossFade.h"

using namespace fern;

namespace {

// A frame time that whole microseconds and floats both hold exactly, so the fade ends on a known frame.
constexpr float kFadeFrame = 1.0f / 64;

// A scene of one opaque colour that notes its lifecycle calls, "<name>.<call>", in a shared log, and
// counts the touches that reach it.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::vector<std::string>* log, const std::string& name,
                                const Color4B& color) {
        auto* scene = new LoggingScene(log, name);
        scene->init();
        scene->addChild(LayerColor::create(color));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [scene](Touch*, Event*) {
            ++scene->touches;
            return true;
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        scene->autorelease();
        return scene;
    }

    void onEnter() override {
        note("onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("onExit");
        Scene::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Scene::cleanup();
    }

    int touches = 0;

private:
    LoggingScene(std::vector<std::string>* log, const std::string& name) : _log(log), _name(name) {}
    void note(const char* call) { _log->push_back(_name + "." + call); }

    std::vector<std::string>* _log;
    std::string _name;
};

class TransitionTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        // Objects earlier tests left to the pool hold GL names of their context; they go before this
        // context hands out the same names again.
        PoolManager::getInstance()->getCurrentPool()->clear();
        host::Clock::install(&clock);
        RenderTest::SetUp();
        director = Director::getInstance();
        sceneA = LoggingScene::create(&log, "A", Color4B(255, 0, 0, 255));
        sceneB = LoggingScene::create(&log, "B", Color4B(0, 0, 255, 255));
        // Kept past the frames' autorelease pools, to be looked at after the swap.
        sceneA->retain();
        sceneB->retain();
    }
    void TearDown() override {
        RenderTest::TearDown();
        sceneA->release();
        sceneB->release();
        host::Clock::install(nullptr);
    }

    // Scene A runs; the log starts empty.
    void runSceneA() {
        director->runWithScene(sceneA);
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), sceneA);
        log.clear();
    }

    // `frames` frames, each kFadeFrame after the one before.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(kFadeFrame);
            director->mainLoop();
        }
    }

    // Whether the director's dispatcher delivers events at all.
    bool dispatcherDelivers() {
        bool delivered = false;
        EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
            "transition_test_probe", [&delivered](EventCustom*) { delivered = true; });
        EventCustom probe("transition_test_probe");
        director->getEventDispatcher()->dispatchEvent(&probe);
        director->getEventDispatcher()->removeEventListener(listener);
        return delivered;
    }

    // A touch at (x, y) of the canvas, begun and ended, fed the way the surface view feeds it.
    void tap(float x, float y) {
        intptr_t id = 1;
        const float viewY = director->getWinSize().height - y;
        glView().handleTouchesBegin(1, &id, &x, &viewY);
        glView().handleTouchesEnd(1, &id, &x, &viewY);
    }

    host::ManualClock clock;
    Director* director = nullptr;
    std::vector<std::string> log;
    LoggingScene* sceneA = nullptr;
    LoggingScene* sceneB = nullptr;
};

const std::vector<std::string> kCrossFadeCalls = {"A.onExitTransitionDidStart", "B.onEnter", "A.onExit",
                                                  "B.onEnterTransitionDidFinish", "A.cleanup"};

TEST_F(TransitionTest, CrossFadeBlendsBothScenesThenLeavesTheNewOneRunningWithInput) {
    runSceneA();
    TransitionCrossFade* fade = TransitionCrossFade::create(0.5f, sceneB);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);

    step();  // the transition enters; its fade takes its first step at the next frame
    EXPECT_EQ(director->getRunningScene(), fade);
    EXPECT_EQ(sceneA->getReferenceCount(), 2u)
        << "the director let go of A: only the test and the fade hold it";
    EXPECT_EQ(log, (std::vector<std::string>{"A.onExitTransitionDidStart", "B.onEnter"}));
    EXPECT_FALSE(dispatcherDelivers()) << "events are off while the transition runs";
    EXPECT_NE(fade->getChildByTag(TransitionCrossFade::kSceneFade), nullptr);

    // Half-way: the red picture half faded out over the blue one.
    step(17);
    const Pixel middle = readPixel(160, 240);
    EXPECT_NEAR(middle.r, 128, 4) << middle;
    EXPECT_NEAR(middle.b, 128, 4) << middle;
    EXPECT_EQ(middle.g, 0) << middle;

    tap(160, 240);
    EXPECT_EQ(sceneA->touches + sceneB->touches, 0) << "touches during the fade go nowhere";

    step(16);
    EXPECT_EQ(director->getRunningScene(), fade)
        << "the fade has just ended; the swap waits for the next step";
    step();
    ASSERT_EQ(director->getRunningScene(), sceneB);
    EXPECT_EQ(log, kCrossFadeCalls);
    EXPECT_TRUE(sceneB->isRunning());
    EXPECT_FALSE(sceneA->isRunning());
    EXPECT_TRUE(sceneA->isVisible()) << "the outgoing scene is made visible again";
    EXPECT_TRUE(dispatcherDelivers());

    tap(160, 240);
    EXPECT_EQ(sceneB->touches, 1);
    EXPECT_EQ(sceneA->touches, 0);

    step();
    EXPECT_EQ(readPixel(160, 240), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(log, kCrossFadeCalls) << "nothing more happens to either scene";
}

TEST_F(TransitionTest, CrossFadeUnderThePerspectiveProjectionShowsTheSameMix) {
    director->setProjection(Director::Projection::_3D);
    runSceneA();
    director->replaceScene(TransitionCrossFade::create(0.5f, sceneB));
    step(18);
    const Pixel middle = readPixel(160, 240);
    EXPECT_NEAR(middle.r, 128, 4) << middle;
    EXPECT_NEAR(middle.b, 128, 4) << middle;
    EXPECT_EQ(middle.g, 0) << middle;
    EXPECT_EQ(readPixel(2, 2), middle) << "the pictures cover the window";
    EXPECT_EQ(readPixel(317, 477), middle);
}

TEST_F(TransitionTest, CrossFadeCutShortByAResetLetsGoOfItselfAndItsScenes) {
    runSceneA();
    TransitionCrossFade* fade = TransitionCrossFade::create(0.5f, sceneB);
    fade->retain();
    director->replaceScene(fade);
    step(10);
    director->reset();
    EXPECT_EQ(fade->getReferenceCount(), 1u) << "nothing but the test holds the transition";
    EXPECT_TRUE(dispatcherDelivers());
    fade->release();
    EXPECT_EQ(sceneA->getReferenceCount(), 1u);
    EXPECT_EQ(sceneB->getReferenceCount(), 1u);
}

TEST_F(TransitionTest, CrossFadeThatCannotPictureTheScenesStillSwapsAndTurnsInputBackOn) {
    runSceneA();
    // A window wider than the GPU takes a texture: no picture can be made.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glView().setDesignResolutionSize(static_cast<float>(maxSize + 1), 8, ResolutionPolicy::EXACT_FIT);

    TransitionCrossFade* fade = TransitionCrossFade::create(0.5f, sceneB);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    step();
    EXPECT_EQ(fade->getChildByTag(TransitionCrossFade::kSceneFade), nullptr) << "nothing to fade";
    step(2);
    ASSERT_EQ(director->getRunningScene(), sceneB);
    EXPECT_TRUE(dispatcherDelivers());
    EXPECT_EQ(log, kCrossFadeCalls);
}

TEST_F(TransitionTest, TransitionAsTheFirstSceneLeavesANewEmptySceneAndCleansNothingUp) {
    TransitionCrossFade* fade = TransitionCrossFade::create(0.25f, sceneB);
    ASSERT_NE(fade, nullptr);
    director->runWithScene(fade);
    step(20);
    ASSERT_EQ(director->getRunningScene(), sceneB);
    EXPECT_EQ(log, (std::vector<std::string>{"B.onEnter", "B.onEnterTransitionDidFinish"}));
    EXPECT_TRUE(dispatcherDelivers());
}

TEST_F(TransitionTest, NoSceneIsRefused) {
    runSceneA();
    EXPECT_EQ(TransitionCrossFade::create(0.5f, nullptr), nullptr);
}

TEST_F(TransitionTest, CrossFadeToTheRunningSceneFadesItIntoItselfAndSwapsBackToIt) {
    runSceneA();
    TransitionCrossFade* fade = TransitionCrossFade::create(0.5f, sceneA);
    ASSERT_NE(fade, nullptr);
    director->replaceScene(fade);
    step(40);
    ASSERT_EQ(director->getRunningScene(), sceneA);
    EXPECT_TRUE(dispatcherDelivers());
    EXPECT_TRUE(sceneA->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"A.onExitTransitionDidStart", "A.onEnter", "A.onExit",
                                             "A.onEnterTransitionDidFinish", "A.cleanup"}));
}

}  // namespace
