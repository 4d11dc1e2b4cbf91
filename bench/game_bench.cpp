// The game's frame: the play scene running on the offscreen surface (its 640 x 1136 canvas fitted to the
// surface), the boss bouncing, its animations and the clouds going, the clock stepped by 1/60 s a frame.
// Times are the main thread's CPU time: the software GL driver rasterises on threads of its own, so what
// is left is the engine, the game and the driver's front end. Each figure is also given as a share of one
// frame at 60 fps (16.67 ms):
//   BM_PlayFrame           the whole director step (update, visit, renderer flush, swap);
//   BM_PlayFrameWithBanner the same with the house banner shown over the frame at the top centre (its
//                          picture drawn over the engine's frame before the swap);
//   BM_PlayUpdateAndVisit  the scheduler's update and the scene's visit, with the queued commands dropped
//                          instead of drawn: the part that never reaches GL.

#include <benchmark/benchmark.h>

#include <time.h>

#include "OffscreenGL.h"
#include "base/Director.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "game/RQ_App.h"
#include "game/RQ_Play.h"
#include "host/data/Bundle.h"
#include "host/app/ManualClock.h"
#include "platform/FileUtils.h"
#include "platform/ios/FernEAGLView.h"
#include "promo/QVDummyBanner.h"
#include "renderer/Renderer.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/SpriteFrameCache.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The play scene as the running scene for one benchmark; the surface gets its own canvas back afterwards.
class RunningPlay {
public:
    RunningPlay() {
        fern::GLViewImpl* view = fern_bench::offscreenGLView();
        _surface = view->getFrameSize();
        host::Clock::install(&clock);
        view->setDesignResolutionSize(640, 1136, fern::ResolutionPolicy::EXACT_FIT);
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        fern::FileUtils::destroyInstance();
        fern::FileUtils::getInstance()->setSearchPaths({"hd"});
        fern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_res.plist");
        scene = fern::Scene::create();
        scene->addChild(RQ_Play::create());
        fern::Director* director = fern::Director::getInstance();
        director->replaceScene(scene);
        director->startAnimation();
        // Into the scene, then a few seconds of play so clouds are on their way.
        for (int i = 0; i < 420; ++i) step();
    }
    ~RunningPlay() {
        fern::Director::getInstance()->replaceScene(fern::Scene::create());
        step();
        fern::GLViewImpl* view = fern_bench::offscreenGLView();
        view->setDesignResolutionSize(_surface.width, _surface.height, fern::ResolutionPolicy::EXACT_FIT);
        host::Clock::install(nullptr);
    }

    void step() {
        clock.advance(kFrameSeconds);
        fern::Director::getInstance()->mainLoop();
    }

    host::ManualClock clock;
    fern::Scene* scene = nullptr;

private:
    fern::Size _surface;
};

void reportShare(benchmark::State& state, double threadTime) {
    const double perFrame = threadTime / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perFrame * 1e3;
    state.counters["share_of_60fps"] = perFrame / kFrameSeconds;
}

// Steps the play scene once per iteration and reports the main thread's CPU time of those steps.
void timeFrames(benchmark::State& state, RunningPlay& play) {
    double threadTime = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        play.step();
        threadTime += threadSeconds() - start;
    }
    reportShare(state, threadTime);
}

void BM_PlayFrame(benchmark::State& state) {
    RunningPlay play;
    timeFrames(state, play);
    state.counters["draw_calls"] =
        static_cast<double>(fern::Director::getInstance()->getRenderer()->getDrawnBatches());
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrameWithBanner(benchmark::State& state) {
    RunningPlay play;
    auto* surface = static_cast<FernEAGLView*>(fern_bench::offscreenGLView()->getEAGLView());
    QVDummyBanner banner({{0, 0}, {320, 50}});
    banner.setCenter({surface->bounds().size.width / 2, 25});
    surface->addSubview(banner);
    // The picture's first upload belongs to the banner's first frame, not to every frame.
    play.step();
    timeFrames(state, play);
}
BENCHMARK(BM_PlayFrameWithBanner)->Unit(benchmark::kMicrosecond);

void BM_PlayUpdateAndVisit(benchmark::State& state) {
    RunningPlay play;
    fern::Director* director = fern::Director::getInstance();
    fern::Renderer* renderer = director->getRenderer();
    double threadTime = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        play.clock.advance(kFrameSeconds);
        director->getScheduler()->update(static_cast<float>(kFrameSeconds));
        for (fern::Camera* camera : play.scene->getCameras()) {
            fern::Camera::_visitingCamera = camera;
            director->pushMatrix(fern::MatrixStackType::PROJECTION);
            director->loadMatrix(fern::MatrixStackType::PROJECTION, camera->getViewProjectionMatrix());
            play.scene->visit(renderer, play.scene->getNodeToParentTransform(), 0);
            renderer->clean();
            director->popMatrix(fern::MatrixStackType::PROJECTION);
        }
        fern::Camera::_visitingCamera = nullptr;
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        threadTime += threadSeconds() - start;
    }
    reportShare(state, threadTime);
}
BENCHMARK(BM_PlayUpdateAndVisit)->Unit(benchmark::kMicrosecond);

}  // namespace
