#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "base/Director.h"
#include "base/UserDefault.h"
#include "game/GameRandom.h"
#include "game/RQ_App.h"
#include "host/data/Bundle.h"
#include "host/app/ManualClock.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "promo/QVAdManager.h"
#include "promo/QVInterface.h"
#include "host/services/AdClients.h"
#include "renderer/Image.h"
#include "scene/Scene.h"
#include "scene/SpriteFrameCache.h"
#include "support/RenderTestKit.h"
#include "tests/game/GameTestKit.h"

namespace game_test {

// Both random sources scripted for one test; once a script runs out, every further draw is 0.
class ScriptedRandom {
public:
    ScriptedRandom() {
        setGameArc4random([this] { return take(arc4); });
        setGameRand([this] { return static_cast<int>(take(crand)); });
    }
    ~ScriptedRandom() {
        setGameArc4random(nullptr);
        setGameRand(nullptr);
    }
    std::deque<uint32_t> arc4;
    std::deque<int> crand;

private:
    template <class T>
    static T take(std::deque<T>& draws) {
        if (draws.empty()) return 0;
        T draw = draws.front();
        draws.pop_front();
        return draw;
    }
};

// The game on the offscreen surface at one point a pixel, its canvas the surface, its resources the
// repository's res/ with "hd" searched first, the settings store in a folder of the test's own, the
// random sources scripted and the clock stepped by hand: every frame is the same on every run.
class GameSceneTest : public fern_test::RenderTest {
protected:
    explicit GameSceneTest(host::Size canvas = {640, 1136}) : RenderTest(canvas) {}
    // The game on a phone's screen of `points` at `scale`: the canvas is the screen's pixels.
    GameSceneTest(host::Size points, double scale) : RenderTest(points, scale) {}

    void SetUp() override {
        host::Clock::install(&clock);
        RenderTest::SetUp();
        host::Bundle::main().setResourcePath(FERN_GAME_RES_DIR);
        fern::FileUtils::destroyInstance();
        fern::FileUtils::getInstance()->setSearchPaths({"hd"});
        resetGameState();
        fern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_res.plist");
    }

    void TearDown() override {
        RenderTest::TearDown();
        fern::FileUtils::destroyInstance();
        host::Clock::install(nullptr);
    }

    // The state a new process starts with, as far as the scenes read it.
    static void resetGameState() {
        RQ_App* app = RQ_App::getInstance();
        app->score = 0;
        app->bestScore = 0;
        app->isSound = false;
        app->isMusic = false;
        app->gameOverCount = 0;
    }

    // Starts the scene as the first one, without a transition: its entry finishes in the first frame,
    // and the scheduler arms the scene's new callbacks in the second, so they run from the third on.
    void run(fern::Node* layer) {
        fern::Scene* scene = fern::Scene::create();
        scene->addChild(layer);
        fern::Director::getInstance()->runWithScene(scene);
        frames(2);
    }

    // The running scene's layer of that class, or null.
    template <class Layer>
    static Layer* runningLayer() {
        fern::Scene* scene = fern::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (fern::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<Layer*>(child)) return layer;
        }
        return nullptr;
    }

    // One frame of 1/60 s.
    void frame() {
        clock.advance(1.0 / 60);
        fern::Director::getInstance()->mainLoop();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // Frames until `seconds` have passed.
    void seconds(double span) { frames(static_cast<int>(span * 60 + 0.5)); }

    // Touches at canvas points (origin bottom left), fed through the GL view as the surface feeds them.
    void touchBegan(float x, float y) { feed(&fern::GLView::handleTouchesBegin, x, y); }
    void touchMoved(float x, float y) { feed(&fern::GLView::handleTouchesMove, x, y); }
    void touchEnded(float x, float y) { feed(&fern::GLView::handleTouchesEnd, x, y); }
    void tap(float x, float y) {
        touchBegan(x, y);
        touchEnded(x, y);
    }

    GameDataFolder data;
    host::ManualClock clock;
    ScriptedRandom random;

private:
    using Handler = void (fern::GLView::*)(int, const intptr_t[], const float[], const float[]);
    void feed(Handler handler, float x, float y) {
        const intptr_t id = 1;
        const float viewY = fern::Director::getInstance()->getWinSize().height - y;
        (glView().*handler)(1, &id, &x, &viewY);
    }
};

// Counts the interstitials asked of the ad manager: with only the first network's switch on and no ad
// ever filled, every request starts one more load of that network's interstitial.
class InterstitialRequests {
public:
    InterstitialRequests() {
        QVInterface& config = QVInterface::sharedInstance();
        config.setCtrl_pop_switch(1);
        config.setCtrl_unsafe_admob_pop_switch(1);
        config.setCtrl_admob_pop_time(0);
        host::ads::Interstitial::fills = false;
        QVAdManager::sharedInstance();
        _base = host::ads::Interstitial::loadsStarted;
    }
    int count() const { return host::ads::Interstitial::loadsStarted - _base; }

private:
    int _base = 0;
};

// Which of the ten digits of a strip image a cell of the frame shows. A digit scores the share of its
// opaque texels that the frame reproduces, less the share of its clear texels where the frame shows what
// another digit has there. The cell's lower-left corner is at (x, y) in frame pixels.
struct DigitMatch {
    int digit = -1;
    double score = -1;
};

inline DigitMatch readDigit(const std::string& stripFile, int x, int y) {
    fern::Image strip;
    if (!strip.initWithImageFile(fern::FileUtils::getInstance()->fullPathForFilename(stripFile))) return {};
    const int width = strip.getWidth();
    const int cellWidth = width / 10;
    const int cellHeight = strip.getHeight();
    std::vector<uint8_t> frame(static_cast<size_t>(cellWidth * cellHeight * 4));
    glReadPixels(x, y, cellWidth, cellHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    auto texel = [&](int digit, int column, int row) {
        return strip.getData() + (row * width + digit * cellWidth + column) * 4;
    };
    auto shown = [&](const unsigned char* expected, int column, int row) {
        // Image rows run top down, frame rows bottom up.
        const uint8_t* pixel = &frame[static_cast<size_t>(((cellHeight - 1 - row) * cellWidth + column) * 4)];
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(pixel[c]) - int(expected[c])) > 3) return false;
        }
        return true;
    };
    DigitMatch best;
    for (int digit = 0; digit < 10; ++digit) {
        int opaque = 0, matched = 0, clear = 0, stray = 0;
        for (int row = 0; row < cellHeight; ++row) {
            for (int column = 0; column < cellWidth; ++column) {
                const unsigned char* own = texel(digit, column, row);
                if (own[3] >= 250) {
                    ++opaque;
                    matched += shown(own, column, row);
                } else if (own[3] <= 5) {
                    ++clear;
                    for (int other = 0; other < 10; ++other) {
                        const unsigned char* theirs = texel(other, column, row);
                        if (other != digit && theirs[3] >= 250 && shown(theirs, column, row)) {
                            ++stray;
                            break;
                        }
                    }
                }
            }
        }
        const double score = (opaque ? double(matched) / opaque : 0) - (clear ? double(stray) / clear : 0);
        if (score > best.score) best = {digit, score};
    }
    return best;
}

// The digits a label of a strip shows, read cell by cell from (x, y) rightwards.
inline std::string readDigits(const std::string& stripFile, int x, int y, int count, int cellWidth) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const DigitMatch match = readDigit(stripFile, x + i * cellWidth, y);
        text += match.digit >= 0 && match.score > 0.9 ? char('0' + match.digit) : '?';
    }
    return text;
}

}  // namespace game_test
