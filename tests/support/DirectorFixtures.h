#pragma once

#include <functional>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Geometry.h"
#include "platform/GLView.h"
#include "platform/ios/Application.h"

namespace fern_test {

// Purges the director at once (its end, then the main-loop pass that carries it out), then empties the
// autorelease pool, which the purge leaves to the next frame: the next test starts from an empty pool. A
// test that drew with a GL context of its own calls this while that context is still current, so that the
// renderer, the caches and what waited in the pool delete their GL objects there.
inline void purgeDirector() {
    fern::Director* director = fern::Director::getInstance();
    director->end();
    director->mainLoop();
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
}

// An application whose launch does what the test asks (nothing, successfully, by default).
class TestApplication : public fern::Application {
public:
    std::function<bool()> launch;

    bool applicationDidFinishLaunching() override { return launch ? launch() : true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A GL view without a surface that counts what the director asks of it.
class RecordingGLView : public fern::GLView {
public:
    // Autoreleased, with its frame and design size set.
    static RecordingGLView* create(float width, float height) {
        auto* view = new RecordingGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }

    void end() override {
        ++ends;
        release();
    }
    bool isOpenGLReady() override { return false; }
    void setIMEKeyboardState(bool) override {}
    void swapBuffers() override { ++swaps; }
    void pollInputEvents() override { ++polls; }
    void setViewPortInPoints(float x, float y, float w, float h) override {
        viewport = fern::Rect(x, y, w, h);
    }

    int ends = 0;
    int swaps = 0;
    int polls = 0;
    fern::Rect viewport;
};

}  // namespace fern_test
