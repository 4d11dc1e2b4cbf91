#pragma once

#include <string>
#include <vector>

#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"

namespace game_test {

// The game's pictures, found from this file's place in the source tree.
inline std::string gamePictures() {
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("tests/game/")) + "res/hd/";
}

// The offscreen view at 320 x 480 points, a running scene, and the game's pictures on the search path.
// Fingers reach the scene through the GL view's touch handlers, as on the device.
class GameSceneTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        searchPaths = fern::FileUtils::getInstance()->getSearchPaths();
        fern::FileUtils::getInstance()->setSearchPaths({gamePictures()});
        scene = fern::Scene::create();
        fern::Director::getInstance()->runWithScene(scene);
        fern::Director::getInstance()->mainLoop();
    }
    void TearDown() override {
        fern::FileUtils::getInstance()->setSearchPaths(searchPaths);
        RenderTest::TearDown();
    }

    using Handler = void (fern::GLView::*)(int, const intptr_t[], const float[], const float[]);
    // One finger at (x, y) in GL coordinates.
    void feed(Handler handler, float x, float y) {
        const intptr_t id = 1;
        const float viewY = 480 - y;
        (glView().*handler)(1, &id, &x, &viewY);
    }
    // A horizontal swipe of `dx` points across the middle of the screen.
    void swipe(float dx, float fromX = 160) {
        feed(&fern::GLView::handleTouchesBegin, fromX, 240);
        feed(&fern::GLView::handleTouchesMove, fromX + dx / 2, 240);
        feed(&fern::GLView::handleTouchesMove, fromX + dx, 240);
        feed(&fern::GLView::handleTouchesEnd, fromX + dx, 240);
    }
    void tap(float x, float y) {
        feed(&fern::GLView::handleTouchesBegin, x, y);
        feed(&fern::GLView::handleTouchesEnd, x, y);
    }
    // A page's 0.15 s scroll and a little more.
    void settle() {
        for (int i = 0; i < 15; ++i) fern::Director::getInstance()->getScheduler()->update(1.0f / 60);
    }

    static fern::Texture2D* picture(const std::string& file) {
        return fern::Director::getInstance()->getTextureCache()->addImage(file);
    }

    std::vector<std::string> searchPaths;
    fern::Scene* scene = nullptr;
};

}  // namespace game_test
