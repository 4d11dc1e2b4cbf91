#pragma once

#include <cstdint>

#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Scene.h"

namespace fern_test {

// A plain node, autoreleased.
inline fern::Node* newNode() {
    auto* node = new fern::Node();
    node->autorelease();
    return node;
}

// The render fixture with a running scene, fed touches through the GL view's touch handler the way the
// surface view feeds them, so they reach listeners through the real dispatcher.
class SceneInputTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        scene = fern::Scene::create();
        fern::Director::getInstance()->runWithScene(scene);
        fern::Director::getInstance()->mainLoop();  // the scene starts running
        ASSERT_EQ(fern::Director::getInstance()->getRunningScene(), scene);
    }

    // At a point of the canvas (GL coordinates: origin bottom left, one unit a pixel).
    void touchBegan(float x, float y, intptr_t id = 1) { feed(&fern::GLView::handleTouchesBegin, x, y, id); }
    void touchMoved(float x, float y, intptr_t id = 1) { feed(&fern::GLView::handleTouchesMove, x, y, id); }
    void touchEnded(float x, float y, intptr_t id = 1) { feed(&fern::GLView::handleTouchesEnd, x, y, id); }
    void touchCancelled(float x, float y, intptr_t id = 1) {
        feed(&fern::GLView::handleTouchesCancel, x, y, id);
    }
    void tap(float x, float y) { tap(glView(), x, y); }
    // On another view, such as one opened after the director's end.
    void tap(fern::GLView& view, float x, float y) {
        feed(view, &fern::GLView::handleTouchesBegin, x, y, 1);
        feed(view, &fern::GLView::handleTouchesEnd, x, y, 1);
    }

    fern::Scene* scene = nullptr;

private:
    using Handler = void (fern::GLView::*)(int, const intptr_t[], const float[], const float[]);
    void feed(Handler handler, float x, float y, intptr_t id) { feed(glView(), handler, x, y, id); }
    static void feed(fern::GLView& view, Handler handler, float x, float y, intptr_t id) {
        const float viewY = fern::Director::getInstance()->getWinSize().height - y;
        (view.*handler)(1, &id, &x, &viewY);
    }
};

}  // namespace fern_test
