/*
 * Steps the director through its main loop under a clock that moves only when a test moves it, and
 * checks what each pass does to time, scenes, caches and the autorelease pool. A test arranges its
 * state, calls mainLoop() for one pass, and compares counters or a log of names in order. end()
 * and the restart flag are only requests: the next mainLoop() pass carries them out. After an end
 * the old director pointer is stale, and getInstance() has to be asked again. Tests that look at a
 * view or frame buffer after that retain it first.
 */
#include "base/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "base/ResetRegistry.h"
#include "base/Scheduler.h"
#include "host/app/Clock.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "platform/FileUtils.h"
#include "platform/ios/FernDirectorCaller.h"
#include "renderer/FrameBuffer.h"
#include "renderer/Image.h"
#include "renderer/ImageFixtures.h"
#include "renderer/Texture2D.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "support/DirectorFixtures.h"
#include "support/StepLog.h"

namespace {

using fern::Director;
using fern::Mat4;
using fern::MatrixStackType;
using fern::Size;
using fern::Vec2;

constexpr float kTolerance = 1e-5f;

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the director is asked for, so that its first reading already comes from
        // this clock.
        host::Clock::install(&clock);
        director = Director::getInstance();
    }
    // The scenes, listeners and scheduled work hold this test's logs: they go with it.
    void TearDown() override {
        // Purges while the manual clock and the log still exist, because scenes write to the log
        // as they go.
        fern_test::purgeDirector();
        host::Clock::install(nullptr);
    }

    fern_test::RecordingGLView* attachView(float width, float height) {
        auto* view = fern_test::RecordingGLView::create(width, height);
        // The director keeps the view from here on; a test that needs it after the director's end
        // must retain it.
        director->setOpenGLView(view);
        return view;
    }

    // Listens for the director's event under `name`, logging the name.
    void logEvent(const char* name) {
        // The listener captures the name's pointer, not its text, so the text must live as long as
        // the listener.
        director->getEventDispatcher()->addCustomEventListener(
            name, [this, name](fern::EventCustom*) { log.push_back(name); });
    }

    host::ManualClock clock;
    fern_test::TestApplication application;
    Director* director = nullptr;
    std::vector<std::string> log;
};

// Counts its destructions, to see when a pool lets go of it.
class CountedRef : public fern::Ref {
public:
    explicit CountedRef(int& destroyed) : _destroyed(destroyed) {}
    ~CountedRef() override { ++_destroyed; }

private:
    // Refers to a counter in the test, which must still exist when the pool lets go of the object.
    int& _destroyed;
};

TEST_F(DirectorTest, DeltaTimeFollowsTheClockAndIsNeverNegative) {
    director->startAnimation();
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after startAnimation";

    clock.advance(0.020);
    director->mainLoop();
    EXPECT_NEAR(director->getDeltaTime(), 0.020f, kTolerance);

    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "no time passed";

    // The kept reading moves back together with the clock. Counted from the start it goes from
    // 0.020 to -0.480 seconds, so the pass at -0.470 measures 0.010. Had it stayed at 0.020, the
    // following passes would report 0 until the clock caught up.
    clock.advance(-0.5);
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "clock went backwards";
    clock.advance(0.010);
    director->mainLoop();
    EXPECT_NEAR(director->getDeltaTime(), 0.010f, kTolerance) << "measured from the earlier reading";

    clock.advance(0.010);
    // A failed read leaves the kept reading alone, so the next good one covers both steps of 0.010
    // and reports 0.020.
    clock.setFailing(true);
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "failed clock read";
    clock.setFailing(false);
    clock.advance(0.010);
    director->mainLoop();
    EXPECT_NEAR(director->getDeltaTime(), 0.020f, kTolerance) << "the failed read kept the last update";

    // Applies to one pass only, and that pass still records its time: the next delta is 3600
    // without the skipped 0.050.
    director->setNextDeltaTimeZero(true);
    clock.advance(0.050);
    director->mainLoop();
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "forced zero delta";
    clock.advance(3600);
    director->mainLoop();
    EXPECT_NEAR(director->getDeltaTime(), 3600.0f, 1e-3f) << "no upper bound";
}

TEST_F(DirectorTest, PauseStopsTheSchedulerButKeepsDrawing) {
    auto* view = attachView(640, 960);
    int updates = 0;
    director->getScheduler()->schedulePerFrame([&](float) { ++updates; }, this, 0, false);
    director->startAnimation();
    const float interval = director->getAnimationInterval();

    director->pause();
    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.25f);
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.25);
        director->mainLoop();
    }
    // Three passes while paused draw and swap three times, yet the scheduled work does not run.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(director->getTotalFrames(), 3u);
    EXPECT_EQ(view->swaps, 3);

    clock.advance(0.25);
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval)
        << "a second pause must not overwrite the kept interval";
    // Resuming sets the delta to 0 at once, before another pass has run.
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    // This half second must not reach the scheduled work as one large step: the first pass after
    // resuming reports 0.
    clock.advance(0.5);
    director->mainLoop();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(director->getDeltaTime(), 0.0f) << "first frame after resume";

    clock.advance(1 / 60.0);
    director->mainLoop();
    // Without a pause before it, resume() must keep the measured delta; resetting it to 0 here
    // would lose a frame's time.
    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    EXPECT_NEAR(director->getDeltaTime(), 1 / 60.0f, kTolerance) << "resume without pause changes nothing";
}

TEST_F(DirectorTest, StoppedAnimationNeitherDrawsNorEmptiesThePool) {
    auto* caller = fern::FernDirectorCaller::sharedDirectorCaller();
    director->startAnimation();
    director->mainLoop();
    director->stopAnimation();

    int destroyed = 0;
    (new CountedRef(destroyed))->autorelease();
    // A pass while stopped does nothing: no frame is counted and the pool keeps its object.
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(destroyed, 0);

    director->setAnimationInterval(1 / 30.0f);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1 / 30.0f);
    EXPECT_EQ(caller->interval(), 1) << "the display link keeps its interval while stopped";

    director->startAnimation();
    // The interval counts display refreshes: 1/60 second is 1 and 1/30 second is 2. The value set
    // while stopped reaches the display link only with this start.
    EXPECT_EQ(caller->interval(), 2);
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 2u);
    // The first drawn frame clears the pool, including what was added while stopped.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(DirectorTest, EndPurgesAtTheNextPassEvenWhenStopped) {
    auto* view = attachView(640, 960);
    // Keeps the view alive past the director's end, so that its count of end calls can still be
    // read.
    view->retain();
    fern::experimental::FrameBuffer* defaultFBO = director->getDefaultFBO();
    ASSERT_NE(defaultFBO, nullptr);
    ASSERT_EQ(defaultFBO, fern::experimental::FrameBuffer::getOrCreateDefaultFBO(view));
    // Someone else keeps the default frame buffer: the director's end must not destroy it.
    defaultFBO->retain();
    // Drops pending autorelease references, so that the count taken next includes only lasting
    // holders.
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    const unsigned int countWithDirector = defaultFBO->getReferenceCount();

    ASSERT_FALSE(fern::Configuration::getInstance()->getValue("gl.vendor").isNull()) << "gathered on attach";

    director->stopAnimation();
    // Only asks for the end. The pass below purges the director although the animation is stopped
    // and nothing would be drawn.
    director->end();
    director->mainLoop();

    EXPECT_EQ(view->ends, 1);
    EXPECT_TRUE(fern::Configuration::getInstance()->getValue("gl.vendor").isNull())
        << "the configuration goes with the director";
    // Exactly one reference goes, the director's own; the one taken above keeps the frame buffer
    // alive.
    EXPECT_EQ(defaultFBO->getReferenceCount(), countWithDirector - 1);
    // The purge has removed the old director, so this makes a new one with no view and no frames.
    // The fixture's pointer must not be used from here on.
    Director* next = Director::getInstance();
    EXPECT_EQ(next->getOpenGLView(), nullptr);
    EXPECT_EQ(next->getTotalFrames(), 0u);
    defaultFBO->release();
    view->release();
}

// Notes, when it is destroyed, how many frames the director of that time had drawn.
class FrameWatcher : public fern::Ref {
public:
    explicit FrameWatcher(unsigned int& framesSeen) : _framesSeen(framesSeen) {}
    // Asks for the director alive at this moment, so the number tells how far that one had got
    // when the pool released the object.
    ~FrameWatcher() override { _framesSeen = Director::getInstance()->getTotalFrames(); }

private:
    unsigned int& _framesSeen;
};

// What waits in the pool when the director ends (or is autoreleased during its reset) outlives the purge:
// the next pool clear, at the next director's first frame, releases it.
TEST_F(DirectorTest, ThePurgeLeavesThePoolToTheNextFrame) {
    attachView(640, 960);
    // A number that no frame count in this test reaches, so it marks the object as not yet
    // destroyed.
    constexpr unsigned int kNotYet = 1000;
    unsigned int framesSeen = kNotYet;
    (new FrameWatcher(framesSeen))->autorelease();
    // Taken before the end, because the reset may autorelease more objects; the count can
    // therefore grow but must not shrink.
    const size_t pending = fern::PoolManager::getInstance()->getCurrentPool()->getPendingCount();

    director->end();
    director->mainLoop();
    EXPECT_EQ(framesSeen, kNotYet) << "still waiting in the pool";
    EXPECT_GE(fern::PoolManager::getInstance()->getCurrentPool()->getPendingCount(), pending);

    // The fixture's pointer still names the purged director and has to be replaced before it is
    // used.
    director = Director::getInstance();
    attachView(640, 960);
    director->runWithScene(fern::Scene::create());
    director->mainLoop();
    // The frame is counted before the pool is cleared, so the object sees 1 and not 0.
    EXPECT_EQ(framesSeen, 1u) << "released at the end of the next director's first frame";
}

TEST_F(DirectorTest, DefaultFrameBufferIsRemadeAfterTheDirectorLetsGoOfIt) {
    auto* view = attachView(640, 960);
    view->retain();
    // Removes the pool's pending reference to the frame buffer, which leaves the director as its
    // only holder.
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    director->end();
    director->mainLoop();

    // The director held the only reference; a new one is made for the next view.
    Director* next = Director::getInstance();
    next->setOpenGLView(view);
    ASSERT_NE(next->getDefaultFBO(), nullptr);
    EXPECT_TRUE(next->getDefaultFBO()->isDefault());
    EXPECT_EQ(next->getDefaultFBO()->getReferenceCount(), 2u) << "autoreleased and retained by the director";
    view->release();
}

TEST_F(DirectorTest, MatrixStacks) {
    Mat4 translation;
    Mat4::createTranslation(1, 2, 3, &translation);
    Mat4 scale;
    scale.m[0] = 2;

    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, translation);
    director->multiplyMatrix(MatrixStackType::MODELVIEW, scale);
    // Multiplication is on the right: the new top is the old top times the argument. Scaling and
    // translating do not commute, so the opposite order would fail here.
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), translation * scale);
    EXPECT_EQ(director->getMatrix(MatrixStackType::PROJECTION), Mat4::IDENTITY) << "stacks are separate";
    director->pushMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), translation * scale) << "push copies the top";
    director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    director->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), translation * scale);
    director->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);

    // An unknown stack answers the model-view top and changes nothing.
    const auto unknown = static_cast<MatrixStackType>(3);
    // Two stacks get different matrices, so a write that strayed from the unknown stack to a known
    // one would show.
    director->loadMatrix(MatrixStackType::MODELVIEW, translation);
    director->loadMatrix(MatrixStackType::TEXTURE, scale);
    EXPECT_EQ(director->getMatrix(unknown), translation);
    director->loadIdentityMatrix(unknown);
    director->multiplyMatrix(unknown, scale);
    director->loadMatrix(unknown, scale);
    director->pushMatrix(unknown);
    director->popMatrix(unknown);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), translation);
    EXPECT_EQ(director->getMatrix(MatrixStackType::PROJECTION), Mat4::IDENTITY);
    EXPECT_EQ(director->getMatrix(MatrixStackType::TEXTURE), scale);

    // Starts from stacks that hold other matrices, so that finding the identity afterwards proves
    // the reset.
    director->resetMatrixStack();
    for (MatrixStackType type :
         {MatrixStackType::MODELVIEW, MatrixStackType::PROJECTION, MatrixStackType::TEXTURE}) {
        EXPECT_EQ(director->getMatrix(type), Mat4::IDENTITY);
    }
}

// Where a world point lands in normalised device coordinates under the director's current matrices.
fern::Vec4 toDeviceCoordinates(Director* director, float x, float y, float z) {
    // The model-view matrix applies to the point first, then the projection; swapping the factors
    // would give another result.
    const Mat4 transform =
        director->getMatrix(MatrixStackType::PROJECTION) * director->getMatrix(MatrixStackType::MODELVIEW);
    fern::Vec4 clip;
    transform.transformVector(fern::Vec4(x, y, z, 1), &clip);
    // Divides by w, so the point must not lie in the plane of the eye, where a perspective
    // projection gives a w of 0.
    return fern::Vec4(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w, 1);
}

TEST_F(DirectorTest, ProjectionAndConversionForTheGameDesignSizes) {
    // At the eye's distance a 60-degree field of view spans this fraction of the window height, per half.
    const float halfSpan = std::tan(30 * 3.14159265f / 180) / 1.1566f;
    // Both sizes run on the same director, so the second round also shows that a new view replaces
    // the metrics of the first.
    for (const Size& design : {Size(640, 960), Size(640, 1136)}) {
        SCOPED_TRACE(design.height);
        const float w = design.width;
        const float h = design.height;
        auto* view = attachView(w, h);
        EXPECT_EQ(director->getWinSize(), design);
        EXPECT_EQ(director->getVisibleSize(), design);
        EXPECT_TRUE(view->viewport.equals(fern::Rect(0, 0, w, h)));

        director->setProjection(Director::Projection::_3D);
        const float zEye = director->getZEye();
        // For example, a height of 960 puts the eye at 830.02 and a height of 1136 at 982.19.
        EXPECT_NEAR(zEye, h / 1.1566f, 1e-3f);
        // The near plane sits 10 in front of the eye, the far plane half a window height behind the canvas.
        EXPECT_NEAR(toDeviceCoordinates(director, w / 2, h / 2, zEye - 10).z, -1, 1e-3f);
        EXPECT_NEAR(toDeviceCoordinates(director, w / 2, h / 2, -h / 2).z, 1, 1e-3f);

        const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
        // halfSpan is 0.57735 / 1.1566, about 0.4992 and so slightly less than one half. The
        // window's corner therefore lands just inside the canvas: for 640 by 960, x is 320 -
        // 319.47 = 0.53 and y is 480 + 479.21 = 959.21.
        EXPECT_NEAR(topLeft.x, w / 2 - w * halfSpan, 0.01f);
        EXPECT_NEAR(topLeft.y, h / 2 + h * halfSpan, 0.01f);
        const Vec2 centre = director->convertToGL(Vec2(w / 2, h / 2));
        EXPECT_NEAR(centre.x, w / 2, 0.01f);
        EXPECT_NEAR(centre.y, h / 2, 0.01f);

        director->setProjection(Director::Projection::_2D);
        // In 2D the mapping only turns y over: at a height of 960, (100, 200) becomes (100, 760).
        // No perspective shrinks it, so the tolerance is tighter than above.
        for (const Vec2& point : {Vec2(0, 0), Vec2(w, h), Vec2(100, 200)}) {
            const Vec2 world = director->convertToGL(point);
            EXPECT_NEAR(world.x, point.x, 1e-3f);
            EXPECT_NEAR(world.y, h - point.y, 1e-3f);
        }
        EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
    }
}

// Pins the absolute figures for one size, where the test above derives its expectations from a
// formula.
TEST_F(DirectorTest, NotesFigureFor640By960) {
    attachView(640, 960);
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D) << "applied on attachment";
    EXPECT_NEAR(director->getZEye(), 830.02f, 0.01f);
    const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, 0.53f, 0.01f);
    EXPECT_NEAR(topLeft.y, 959.21f, 0.01f);
}

TEST_F(DirectorTest, CustomProjectionLeavesTheMatricesButStillAnnouncesTheChange) {
    attachView(640, 1136);
    // Registered after the view is attached, because attaching applies the projection too and the
    // log must hold only the two changes below.
    logEvent(Director::EVENT_PROJECTION_CHANGED);
    Mat4 custom;
    Mat4::createTranslation(5, 6, 7, &custom);
    director->loadMatrix(MatrixStackType::PROJECTION, custom);
    director->loadMatrix(MatrixStackType::MODELVIEW, custom);

    // This kind leaves both matrices to the caller, so the ones loaded above must survive the
    // call.
    director->setProjection(Director::Projection::CUSTOM);
    EXPECT_EQ(director->getProjection(), Director::Projection::CUSTOM);
    EXPECT_EQ(director->getMatrix(MatrixStackType::PROJECTION), custom);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), custom);
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(log, (std::vector<std::string>{Director::EVENT_PROJECTION_CHANGED,
                                             Director::EVENT_PROJECTION_CHANGED}));
}

TEST_F(DirectorTest, RunWithSceneStartsAStoppedAnimation) {
    director->stopAnimation();
    fern::Scene* scene = fern::Scene::create();
    director->runWithScene(scene);
    // Five seconds go by before the first frame, yet its delta is 0, since starting the animation
    // forces a zero first step.
    clock.advance(5);
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

// A scene that logs its lifecycle calls and its destruction under its name.
class LoggingScene : public fern::Scene {
public:
    static LoggingScene* create(std::vector<std::string>& log, const std::string& name) {
        auto* scene = new LoggingScene(log, name);
        scene->init();
        // The pool holds the only reference at first. A scene handed to the director outlives the
        // next pool clear; one that is not handed over goes with it.
        scene->autorelease();
        return scene;
    }
    // Writes to the test's log, which must therefore outlive each scene; the fixture's purge in
    // TearDown takes care of that.
    ~LoggingScene() override { _log.push_back(_name + " destroyed"); }

    void onEnter() override {
        // Logs before calling the base, so that an entry marks the moment the call arrives, ahead
        // of anything the base sets off.
        _log.push_back(_name + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log.push_back(_name + " enter finished");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log.push_back(_name + " exit started");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        _log.push_back(_name + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        _log.push_back(_name + " cleanup");
        Scene::cleanup();
    }

private:
    LoggingScene(std::vector<std::string>& log, const std::string& name) : _log(log), _name(name) {}

    std::vector<std::string>& _log;
    std::string _name;
};

TEST_F(DirectorTest, TwoReplacesBeforeTheFirstFrameRunOnlyTheSecond) {
    LoggingScene* first = LoggingScene::create(log, "first");
    LoggingScene* second = LoggingScene::create(log, "second");
    director->replaceScene(first);
    director->replaceScene(second);
    director->mainLoop();

    // The first scene was never entered, so it is cleaned up without an exit. It is destroyed
    // last, because the pool still holds it until the frame ends.
    EXPECT_EQ(log, (std::vector<std::string>{"first cleanup", "second enter", "second enter finished",
                                             "first destroyed"}));
    EXPECT_EQ(director->getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());

    // Only the second is on the stack: replacing it leaves no scene behind to come back to.
    log.clear();
    LoggingScene* third = LoggingScene::create(log, "third");
    director->replaceScene(third);
    director->mainLoop();
    // An earlier frame has already cleared the pool, so the director was the last holder: the
    // second scene is destroyed during the switch, before the third enters.
    EXPECT_EQ(log, (std::vector<std::string>{"second exit started", "second exit", "second cleanup",
                                             "second destroyed", "third enter", "third enter finished"}));
}

TEST_F(DirectorTest, ReplaceWhileAPendingSceneWaitsDropsIt) {
    LoggingScene* running = LoggingScene::create(log, "running");
    director->runWithScene(running);
    director->mainLoop();
    // The mark tells whether the outgoing scene is cleaned up at the switch. The switch clears it,
    // and replaceScene() sets it again below.
    EXPECT_FALSE(director->isSendCleanupToScene());

    log.clear();
    LoggingScene* dropped = LoggingScene::create(log, "dropped");
    LoggingScene* next = LoggingScene::create(log, "next");
    director->replaceScene(dropped);
    EXPECT_TRUE(director->isSendCleanupToScene());
    director->replaceScene(dropped);
    EXPECT_EQ(log, std::vector<std::string>{}) << "the pending scene again changes nothing";
    director->replaceScene(next);
    EXPECT_EQ(log, std::vector<std::string>{"dropped cleanup"}) << "never entered, so it does not exit";
    EXPECT_EQ(director->getRunningScene(), running) << "the switch waits for the next frame";

    director->mainLoop();
    // The outgoing scene had only the director left to hold it; the dropped one goes with the frame's pool.
    EXPECT_EQ(log, (std::vector<std::string>{"dropped cleanup", "running exit started", "running exit",
                                             "running cleanup", "running destroyed", "next enter",
                                             "next enter finished", "dropped destroyed"}));
    EXPECT_EQ(director->getRunningScene(), next);
}

TEST_F(DirectorTest, RunWithSceneOverARunningSceneKeepsItWithoutCleanup) {
    LoggingScene* below = LoggingScene::create(log, "below");
    director->runWithScene(below);
    director->mainLoop();
    LoggingScene* above = LoggingScene::create(log, "above");
    director->runWithScene(above);
    log.clear();
    director->mainLoop();
    // The scene below may come back, so it exits but gets no cleanup, unlike a replaced one.
    EXPECT_EQ(log, (std::vector<std::string>{"below exit started", "below exit", "above enter",
                                             "above enter finished"}));
    // One reference is left, the stack's. The pool's went with the earlier frame and the running
    // scene's with the switch.
    EXPECT_EQ(below->getReferenceCount(), 1u) << "still on the stack";
}

// Reaches the director's request for a restart at the next main-loop pass.
struct RestartRequest : Director {
    using Director::_restartDirectorInNextLoop;
};

// Fills what a reset must empty: a running scene, a listener, a timer, a sprite frame and a search path.
struct FilledDirector {
    FilledDirector(Director* director, std::vector<std::string>& log, host::ManualClock& clock) {
        scene = LoggingScene::create(log, "running");
        director->runWithScene(scene);
        clock.advance(0.1);
        // Makes the scene the running one, so that the reset has an entered scene to exit.
        director->mainLoop();
        // The listener and the timer capture this object, so it must stay in place and outlive
        // both; the tests reset the director before it goes.
        director->getEventDispatcher()->addCustomEventListener("ping",
                                                               [this](fern::EventCustom*) { ++pings; });
        director->getScheduler()->schedule([this](float) { ++ticks; }, this, 0, false, "tick");
        // Keeps the reference from new until the destructor, so a count of 1 later proves that the
        // sprite frame has let go.
        texture = new fern::Texture2D();
        fern::SpriteFrameCache::getInstance()->addSpriteFrame(
            fern::SpriteFrame::createWithTexture(texture, fern::Rect(0, 0, 1, 1)), "frame");
        fern::FileUtils::getInstance()->setSearchPaths({"hd"});
        // Leaves the director and the caches as the only holders. With pool references pending,
        // the reset could not be seen to destroy the scene or the sprite frame.
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~FilledDirector() { texture->release(); }

    // Looks for "hd" anywhere in a path, so it does not depend on the form in which the path is
    // stored.
    static bool searchesHd() {
        const std::vector<std::string>& paths = fern::FileUtils::getInstance()->getSearchPaths();
        return std::any_of(paths.begin(), paths.end(),
                           [](const std::string& path) { return path.find("hd") != std::string::npos; });
    }

    LoggingScene* scene = nullptr;
    fern::Texture2D* texture = nullptr;
    int pings = 0;
    int ticks = 0;
};

TEST_F(DirectorTest, EndExitsTheRunningSceneAndEmptiesTheCachesBeforeTheDirectorGoes) {
    auto* view = attachView(640, 960);
    view->retain();
    FilledDirector filled(director, log, clock);
    // Shows that the search path is really there, so that its absence later means something.
    ASSERT_TRUE(FilledDirector::searchesHd());
    log.clear();

    director->end();
    director->mainLoop();

    // Ending skips the "exit started" call that a scene switch makes: the scene exits, is cleaned
    // up and is destroyed.
    EXPECT_EQ(log, (std::vector<std::string>{"running exit", "running cleanup", "running destroyed"}));
    EXPECT_EQ(view->ends, 1);
    EXPECT_EQ(fern::SpriteFrameCache::getInstance()->getSpriteFrameByName("frame"), nullptr);
    EXPECT_FALSE(FilledDirector::searchesHd());
    EXPECT_EQ(filled.texture->getReferenceCount(), 1u) << "the frame let go of its texture";
    view->release();
}

TEST_F(DirectorTest, RestartLeavesAnEmptyStoppedDirectorThatRunsAgain) {
    auto* view = attachView(640, 960);
    FilledDirector filled(director, log, clock);
    // Kept to compare addresses later: a restart must go on with the same dispatcher and renderer,
    // while the caches are emptied.
    fern::EventDispatcher* dispatcher = director->getEventDispatcher();
    fern::Renderer* renderer = director->getRenderer();
    log.clear();

    // The using-declaration makes the member nameable, and because it belongs to the base, its
    // pointer has the type bool Director::* and works on the real director. No RestartRequest is
    // ever created.
    bool Director::*const request = &RestartRequest::_restartDirectorInNextLoop;
    director->*request = true;
    director->mainLoop();

    EXPECT_EQ(log, (std::vector<std::string>{"running exit", "running cleanup", "running destroyed"}))
        << "the pool was cleared at once";
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getOpenGLView(), view);
    EXPECT_EQ(director->getEventDispatcher(), dispatcher);
    EXPECT_EQ(director->getRenderer(), renderer);
    EXPECT_NE(director->getTextureCache(), nullptr) << "a new cache";
    EXPECT_EQ(fern::SpriteFrameCache::getInstance()->getSpriteFrameByName("frame"), nullptr);
    EXPECT_FALSE(FilledDirector::searchesHd());

    // Sends the event and runs the scheduler to show that the old listener and timer are gone,
    // although dispatcher and scheduler still work.
    fern::EventCustom ping("ping");
    dispatcher->dispatchEvent(&ping);
    director->getScheduler()->update(0.1f);
    EXPECT_EQ(filled.pings, 0);
    EXPECT_EQ(filled.ticks, 0);

    // The action manager is registered again, so actions step; nothing is drawn while stopped.
    fern::Node* node = fern::Scene::create();
    // Needs the action manager to be scheduled again after the restart; otherwise the updates
    // below would not move the node.
    director->getActionManager()->addAction(fern::MoveBy::create(1, Vec2(10, 0)), node, false);
    director->getScheduler()->update(0.1f);  // an action's first step starts its clock
    director->getScheduler()->update(0.5f);
    // Half of a one-second move by 10 gives 5; the first update of 0.1 second does not count.
    EXPECT_NEAR(node->getPositionX(), 5.0f, kTolerance);
    const unsigned int frames = director->getTotalFrames();
    clock.advance(0.1);
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), frames);

    // Running a scene starts the stopped animation, so the next pass draws one frame.
    director->runWithScene(fern::Scene::create());
    clock.advance(0.1);
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    // The node and the action manager hold each other while its action runs.
    director->getActionManager()->removeAllActionsFromTarget(node);
}

TEST_F(DirectorTest, ResetWithNoSceneAndNoViewSucceeds) {
    director->reset();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    // A bare reset leaves no texture cache, whereas a restart makes a new one.
    EXPECT_EQ(director->getTextureCache(), nullptr);
    // Ends this director as well, so that none without a texture cache is left for later tests.
    director->end();
    director->mainLoop();
}

using ResetStepLog = fern_test::StepLog<fern::ResetRegistry, fern::ResetStep>;

TEST_F(DirectorTest, ResetEmptiesEveryProcessWideCacheInItsFixedOrderBeforeTheTextures) {
    for (int i = 0; i < ResetStepLog::kCount; ++i) {
        // Checks first that the steps are registered, since the log below wraps them.
        EXPECT_NE(fern::ResetRegistry::get(static_cast<fern::ResetStep>(i)), nullptr)
            << "step " << i << " is registered by its cache";
    }
    FilledDirector filled(director, log, clock);
    // Whether the texture cache was still there as the last step began.
    static bool textureCacheAtLastStep;
    // The callback captures nothing, so it can only reach a static variable. That variable keeps
    // its value if the test is repeated, hence the explicit start value.
    textureCacheAtLastStep = false;
    {
        // Wraps the registered steps for this scope only. The callback is told the place of the
        // step that begins and looks for the texture cache at the last one.
        ResetStepLog steps([](int place) {
            if (place == ResetStepLog::kCount - 1)
                textureCacheAtLastStep = Director::getInstance()->getTextureCache() != nullptr;
        });
        director->reset();
    }

    // Read after the wrapper is gone; what ran is kept outside the object.
    EXPECT_EQ(ResetStepLog::ran(), ResetStepLog::inOrder());
    EXPECT_TRUE(textureCacheAtLastStep) << "the texture cache goes after the caches";
    EXPECT_EQ(director->getTextureCache(), nullptr);
    EXPECT_EQ(fern::SpriteFrameCache::getInstance()->getSpriteFrameByName("frame"), nullptr)
        << "the wrapped steps still ran";
    EXPECT_FALSE(FilledDirector::searchesHd());
    director->end();
    director->mainLoop();
}

// Whether a version 2 PVR image decodes as premultiplied, which the director's defaults decide.
bool pvrImageIsPremultiplied() {
    const std::vector<unsigned char> file = image_fixtures::pvr2(1, 1, 0x12, {1, 2, 3, 4});
    auto* image = new fern::Image();
    // Not a fatal check, because those cannot be used in a function that returns a value.
    EXPECT_TRUE(image->initWithImageData(file.data(), ssize_t(file.size())));
    // Read before the release, which may destroy the image.
    const bool premultiplied = image->hasPremultipliedAlpha();
    image->release();
    return premultiplied;
}

// Uses no fixture, because the values must be set before the director is created: it reads them at
// that point. A director left over from another test would ignore them.
TEST(DirectorDefaults, ConfigurationValuesSetTheDirectorsDefaults) {
    struct Case {
        const char* projection;
        Director::Projection expected;
    } cases[] = {{"2d", Director::Projection::_2D},
                 {"custom", Director::Projection::CUSTOM},
                 {"3d", Director::Projection::_3D},
                 {"isometric", Director::Projection::_3D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        fern::Configuration* configuration = fern::Configuration::getInstance();
        configuration->setValue("fern.fps", fern::Value(30));
        configuration->setValue("fern.display_fps", fern::Value(true));
        configuration->setValue("fern.gl.projection", fern::Value(c.projection));
        configuration->setValue("fern.texture.pixel_format_for_png", fern::Value("rgba4444"));
        configuration->setValue("fern.texture.pvrv2_has_alpha_premultiplied", fern::Value(true));

        // Creates the director and with it applies the values set above.
        Director* director = Director::getInstance();
        EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1 / 30.0f);
        EXPECT_TRUE(director->isDisplayStats());
        EXPECT_EQ(director->getProjection(), c.expected) << "an unknown text leaves the initial 3D";
        EXPECT_EQ(fern::Texture2D::getDefaultAlphaPixelFormat(), fern::Texture2D::PixelFormat::RGBA4444);
        EXPECT_TRUE(pvrImageIsPremultiplied());

        // Purging the director takes the configuration with it; the next one reads the defaults again.
        director->end();
        // The pass carries out the end, so the next round starts with neither director nor
        // configuration.
        director->mainLoop();
    }
    Director* director = Director::getInstance();
    // With no values set, the defaults return. A missing pixel format selects RGBA8888 even though
    // the rounds above had left RGBA4444.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1 / 60.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    EXPECT_EQ(fern::Texture2D::getDefaultAlphaPixelFormat(), fern::Texture2D::PixelFormat::RGBA8888);
    EXPECT_FALSE(pvrImageIsPremultiplied());
    EXPECT_NE(director->getTextureCache(), nullptr);

    // Other texts leave the format as it was.
    for (const char* text : {"rgba5551", "rgb565"}) {
        // The purge comes before the new value is set, since it discards the configuration and
        // would take the value along.
        director->end();
        director->mainLoop();
        fern::Configuration::getInstance()->setValue("fern.texture.pixel_format_for_png", fern::Value(text));
        director = Director::getInstance();
    }
    // The first text selects this format and the second is not recognised. That the format
    // survives the second round shows that an unknown text, unlike a missing one, sets nothing.
    EXPECT_EQ(fern::Texture2D::getDefaultAlphaPixelFormat(), fern::Texture2D::PixelFormat::RGB5A1);
}

// Reads the director's mark that the statistics labels need rebuilding.
struct StatisticsMark : Director {
    using Director::_isStatusLabelUpdated;
};

TEST_F(DirectorTest, RestartRequestTakesTheNextPassInsteadOfAFrame) {
    bool Director::*const request = &RestartRequest::_restartDirectorInNextLoop;
    director->startAnimation();
    director->*request = true;
    director->mainLoop();
    // The pass clears the request itself, so it restarts once and not on each pass.
    EXPECT_FALSE(director->*request);
    // The restart takes the place of the frame, although the animation was running.
    EXPECT_EQ(director->getTotalFrames(), 0u);
    // The restart leaves the animation stopped until it is started again.
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 0u);
    director->startAnimation();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(DirectorTest, OnlyANewContentScaleFactorMarksTheStatisticsForRebuild) {
    bool Director::*const mark = &StatisticsMark::_isStatusLabelUpdated;
    // Cleared by hand, so that the checks do not depend on how a new director starts out.
    director->*mark = false;
    // The same factor as before must not cause a rebuild; the new one below must.
    director->setContentScaleFactor(1.0f);
    EXPECT_FALSE(director->*mark);
    director->setContentScaleFactor(2.0f);
    EXPECT_TRUE(director->*mark);
    EXPECT_EQ(director->getContentScaleFactor(), 2.0f);
}

TEST_F(DirectorTest, WindowMetricsWithoutAndWithAView) {
    EXPECT_EQ(director->getWinSize(), Size::ZERO);
    EXPECT_EQ(director->getVisibleSize(), Size::ZERO);
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_EQ(director->convertToGL(Vec2(3, 4)), Vec2(3, 4)) << "nothing to convert by without a view";

    attachView(640, 1136);
    director->setContentScaleFactor(2);
    // Pixels are points times the scale factor: 640 and 1136 double to 1280 and 2272.
    EXPECT_EQ(director->getWinSizeInPixels(), Size(1280, 2272));
    EXPECT_EQ(director->getVisibleOrigin(), Vec2::ZERO);
}

// An action that never finishes and logs every step.
class LoggingAction : public fern::Action {
public:
    explicit LoggingAction(std::vector<std::string>& log) : _log(log) {}
    // Keeps the action manager from removing the action, so that it logs one step in each frame.
    bool isDone() const override { return false; }
    void step(float) override { _log.push_back("action"); }

private:
    std::vector<std::string>& _log;
};

TEST_F(DirectorTest, FrameLoopRunsOneHundredTwentySteppedRefreshes) {
    // Created before the run and held by this test until the end, as the target of both the
    // scheduled work and the action.
    auto* node = new fern::Node();
    std::vector<float> deltas;
    int destroyed = 0;
    fern_test::RecordingGLView* view = nullptr;
    // Called within application.run(); the view, listeners and work are set up there, as an
    // application would do it at launch.
    application.launch = [&] {
        view = attachView(640, 960);
        director->setAnimationInterval(1 / 60.0f);
        for (const char* name :
             {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_DRAW}) {
            logEvent(name);
        }
        director->getScheduler()->schedulePerFrame(
            [&](float dt) {
                log.push_back("update");
                deltas.push_back(dt);
                (new CountedRef(destroyed))->autorelease();
            },
            node, -1000, false);
        auto* action = new LoggingAction(log);
        director->getActionManager()->addAction(action, node, false);
        // Gives up the reference from new; the action manager holds the action from here on.
        action->release();
        return true;
    };
    // Returns once launching is done, so the frames are driven by hand below.
    ASSERT_EQ(application.run(), 0);

    // The order within one frame. Actions come before the work scheduled with -1000, so that work
    // sees positions already moved in this frame.
    const std::vector<std::string> frameLog = {Director::EVENT_BEFORE_UPDATE, "action", "update",
                                               Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_DRAW};
    fern::AutoreleasePool* pool = fern::PoolManager::getInstance()->getCurrentPool();
    for (int refresh = 1; refresh <= 120; ++refresh) {
        SCOPED_TRACE(refresh);
        log.clear();
        host::RunLoop::main().refresh();
        // The clock moves after the refresh, so the first frame measures no time and each later
        // one measures 1/60 second.
        clock.advance(1 / 60.0);
        ASSERT_EQ(log, frameLog);
        // Each update autoreleases one object, so the number destroyed equals the number of
        // refreshes, provided the pool is cleared once a frame.
        EXPECT_EQ(destroyed, refresh) << "the frame's autoreleased object is gone after its swap";
        EXPECT_EQ(pool->getPendingCount(), 0u);
    }

    EXPECT_EQ(director->getTotalFrames(), 120u);
    EXPECT_EQ(view->swaps, 120);
    // The view is polled once per refresh, as often as it swaps.
    EXPECT_EQ(view->polls, 120);
    ASSERT_EQ(deltas.size(), 120u);
    EXPECT_EQ(deltas.front(), 0.0f);
    for (size_t frame = 1; frame < deltas.size(); ++frame) {
        EXPECT_NEAR(deltas[frame], 1 / 60.0f, kTolerance) << "frame " << frame;
    }
    // The node and the action manager hold each other while its action runs.
    director->getActionManager()->removeAllActionsFromTarget(node);
    node->release();
}

}  // namespace
