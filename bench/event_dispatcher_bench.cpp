/*
 * Times the director's event dispatcher delivering one event to 1000 listeners, first a touch
 * offered to listeners tied to scene nodes, then a named custom event. Both benchmarks get the
 * same dispatcher from one setup function, which starts a scene only if none is running. Each
 * registers its listeners before the timed loop and removes them afterwards, so neither adds load
 * to the other.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "OffscreenGL.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace {

constexpr int kListeners = 1000;

// The director as a game has it, its GL view set before a scene runs: a scene run without one leaves
// the benchmarks after it GL objects made with no context.
fern::EventDispatcher* runningDispatcher() {
    fern_bench::offscreenGLView();
    fern::Director* director = fern::Director::getInstance();
    fern::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    if (!director->getRunningScene()) {
        director->runWithScene(fern::Scene::create());
        // Makes the new scene current at once, since no main loop runs here to do it; the touch
        // benchmark asks for the running scene as soon as this returns.
        director->setNextScene();
    }
    return dispatcher;
}

// Nobody claims the touch, so every one of the scene-graph listeners is offered it.
void BM_TouchThrough1000SceneGraphListeners(benchmark::State& state) {
    fern::EventDispatcher* dispatcher = runningDispatcher();
    fern::Scene* scene = fern::Director::getInstance()->getRunningScene();
    int offered = 0;
    std::vector<fern::Node*> nodes;
    for (int i = 0; i < kListeners; ++i) {
        auto* node = new fern::Node();
        // Z-orders cycle through 0 to 6, so scene order differs from insertion order: node 7 is
        // back at z-order 0 and sorts before node 1.
        scene->addChild(node, i % 7);
        nodes.push_back(node);
        auto* listener = fern::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&offered](fern::Touch*, fern::Event*) {
            ++offered;
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }

    fern::Touch touch;
    touch.setTouchInfo(0, 100, 100);
    fern::EventTouch event;
    event.setEventCode(fern::EventTouch::EventCode::BEGAN);
    event.setTouches({&touch});
    for (auto _ : state) dispatcher->dispatchEvent(&event);
    state.counters["offered_per_dispatch"] =
        static_cast<double>(offered) / static_cast<double>(state.iterations());

    for (fern::Node* node : nodes) {
        node->removeFromParent();
        node->release();
    }
    // The callbacks refer to the local `offered` and the dispatcher outlives this function, so
    // none may stay registered.
    dispatcher->removeAllEventListeners();
}
BENCHMARK(BM_TouchThrough1000SceneGraphListeners);

void BM_CustomEventTo1000Listeners(benchmark::State& state) {
    fern::EventDispatcher* dispatcher = runningDispatcher();
    int called = 0;
    for (int i = 0; i < kListeners; ++i) {
        dispatcher->addCustomEventListener("bench_event", [&called](fern::EventCustom*) { ++called; });
    }
    fern::EventCustom event("bench_event");
    for (auto _ : state) dispatcher->dispatchEvent(&event);
    benchmark::DoNotOptimize(called);
    dispatcher->removeAllEventListeners();
}
BENCHMARK(BM_CustomEventTo1000Listeners);

}  // namespace
