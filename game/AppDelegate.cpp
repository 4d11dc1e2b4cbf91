/*
 * Brings the game up and carries it through the background. Launch finds or creates the GL view,
 * fits the canvas, and sets the search path and frame rate before it builds the first scene, so
 * that scene is made with all of them in place. RQ_App carries the shared state: launch writes
 * isPadAspect, and the activity handlers read the music and sound switches.
 */
#include "game/AppDelegate.h"

#include <string>
#include <vector>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/Director.h"
#include "game/AppMacros.h"
#include "game/BridgeFunctions.h"
#include "game/LaunchLayer.h"
#include "game/RQ_App.h"
#include "game/RQ_Menu.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/ios/GLViewImpl.h"
#include "scene/Scene.h"

using namespace fern;

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() = default;

void AppDelegate::initGLContextAttrs() {
    GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* glview = director->getOpenGLView();
    if (!glview) {
        glview = GLViewImpl::create("VOKB");
        director->setOpenGLView(glview);
    }

    // The canvas is always 640 points wide; its height follows the screen down to a 2:3 shape, and
    // flatter screens show the 640 x 960 canvas with borders at the sides.
    const Size frame = glview->getFrameSize();
    const float ratio = frame.height / frame.width;
    glview->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.width * ratio,
                                    ResolutionPolicy::SHOW_ALL);
    RQ_App* app = RQ_App::getInstance();
    app->isPadAspect = false;
    // A 768 x 1024 frame has ratio 1.33, so the 640 x 853 canvas set above gives way to 640 x 960;
    // a 750 x 1334 frame keeps about 640 x 1138. At exactly 1.5 both ways give 960.
    if (ratio < 1.5f) {
        app->isPadAspect = true;
        glview->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                        ResolutionPolicy::SHOW_ALL);
    }
    director->setContentScaleFactor(1.0f);
    FileUtils::getInstance()->setSearchPaths(std::vector<std::string>{"hd"});
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    storeDocumentsPath();
    showUnsafeInterstitialAd();

    // Only the value 1 starts with the launch layer; any other value opens the menu.
    if (getMarketReviewedStatus() == 1) {
        Scene* scene = Scene::create();
        scene->addChild(LaunchLayer::create());
        director->runWithScene(scene);
    } else {
        director->runWithScene(RQ_Menu::createScene());
    }
    return true;
}

// The animation stops along with the director because iOS may end an app that makes OpenGL calls
// in the background.
void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    Director::getInstance()->stopAnimation();
    RQ_App* app = RQ_App::getInstance();
    if (app->isMusic) FernSound::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    if (app->isSound) FernSound::SimpleAudioEngine::getInstance()->stopAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    Director::getInstance()->startAnimation();
    // Effects were stopped, not paused: only the music comes back.
    if (RQ_App::getInstance()->isMusic) FernSound::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}
