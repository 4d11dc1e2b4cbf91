/*
 * Builds the title screen and starts play from it. initRes does nearly all the work once: it
 * counts the visit, which loads the saved settings, then starts the music, loads the shared sprite
 * frames, lays out sprites and buttons, and claims leftover touches. Clouds begin only when the
 * entry transition has finished, and onExit strips the layer bare. Buttons, sprites, clouds and
 * scene changes go through static helpers of RQ_Play, so both scenes behave alike.
 */
#include "game/RQ_Menu.h"

#include <new>

#include "audio/ios/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "game/BridgeFunctions.h"
#include "game/CloudSpawner.h"
#include "game/PlayRules.h"
#include "game/RQ_App.h"
#include "game/RQ_Play.h"
#include "game/TitleVisit.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrameCache.h"

using fern::Vec2;

namespace {

// RQ_Play.cpp names the same file in literals of its own, so a new track has to be set in both
// places.
constexpr const char* kTitleMusic = "sound/game_bg0.wav";

}  // namespace

fern::Scene* RQ_Menu::createScene() {
    return RQ_Play::sceneWith(create());
}

RQ_Menu* RQ_Menu::create() {
    return createWith(new (std::nothrow) RQ_Menu(), [&](RQ_Menu* layer) { return layer->initRes(); });
}

bool RQ_Menu::initRes() {
    if (!Layer::init()) return false;
    showBannerAd();
    cloudTimer = 5.0f;
    visibleSize = fern::Director::getInstance()->getVisibleSize();
    // The first visit of the process loads the saved record, so this has to come before isMusic
    // and isSound are read below.
    countTitleVisit();
    RQ_App* app = RQ_App::getInstance();
    if (app->isMusic) {
        auto* audio = FernSound::SimpleAudioEngine::getInstance();
        audio->preloadBackgroundMusic(kTitleMusic);
        audio->playBackgroundMusic(kTitleMusic, true);
    }
    // RQ_Play takes its frames from this cache too and does not load the sheet itself, so the
    // title scene has to be built first.
    fern::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_res.plist");

    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // One shift moves all the buttons together, so the rows at 393, 259 and 139 keep their gaps of
    // 134 and 120.
    const float d = buttonRowShift(visibleSize);
    // The character stands lower on the 3:2 canvas, where the buttons move down too.
    const float characterY = d != 0.0f ? 370.0f : 480.0f;
    fern::Sprite* background = RQ_Play::fileSprite("bg.jpg");
    background->setAnchorPoint(Vec2(0.5f, 0));
    background->setPosition(Vec2(w / 2, 0));
    addChild(background, 0);
    titleArt = RQ_Play::fileSprite("txt_cover.png");
    titleArt->setAnchorPoint(Vec2(0.5f, 1));
    titleArt->setPosition(Vec2(w / 2, h - 100));
    addChild(titleArt, 12);
    fern::Sprite* character = RQ_Play::fileSprite("cover_role.png");
    character->setAnchorPoint(Vec2(0.5f, 0));
    character->setPosition(Vec2(w / 2, characterY));
    addChild(character, 11);

    // The music goes on into the play scene.
    RQ_Play::addButton(this, "btn_start.png", Vec2(w / 2, 393 + d), 15, -1,
                       [] { RQ_Play::fadeToScene(RQ_Play::sceneWith(RQ_Play::create())); });
    // Both switch buttons sit on the same spot; visibility decides which one the player sees.
    RQ_Play::addButton(this, "btn_sound_on.png", Vec2(w / 2, 139 + d), 15, kSwitchOffTag,
                       [this] { switchSound(false); });
    RQ_Play::addButton(this, "btn_sound_off.png", Vec2(w / 2, 139 + d), 15, kSwitchOnTag,
                       [this] { switchSound(true); });
    RQ_Play::addButton(this, "btn_top.png", Vec2(w / 2, 259 + d), 15, -1,
                       [] { showGameCenterLeaderboard(); });

    const bool switchShown = getSoundSwitchParam() != 0;
    // Music and sound are saved as two flags but share one switch. With isMusic true and isSound
    // false, on is false, so the button tagged 101 is the one to show, and a tap on it turns both
    // on.
    const bool on = app->isMusic && app->isSound;
    if (fern::Node* off = getChildByTag(kSwitchOffTag)) off->setVisible(switchShown && on);
    if (fern::Node* onButton = getChildByTag(kSwitchOnTag)) onButton->setVisible(switchShown && !on);

    auto* listener = fern::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](fern::Touch* touch, fern::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](fern::Touch* touch, fern::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fern::Touch* touch, fern::Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void RQ_Menu::switchSound(bool on) {
    RQ_App* app = RQ_App::getInstance();
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    app->isMusic = on;
    app->saveBool("isMusic", on);
    if (on) {
        audio->playBackgroundMusic(kTitleMusic, true);
    } else {
        audio->stopBackgroundMusic(true);
    }
    app->isSound = on;
    app->saveBool("isSound", on);
    if (fern::Node* off = getChildByTag(kSwitchOffTag)) off->setVisible(on);
    if (fern::Node* onButton = getChildByTag(kSwitchOnTag)) onButton->setVisible(!on);
}

void RQ_Menu::onEnterTransitionDidFinish() {
    schedule(static_cast<fern::ScheduleSelector>(&RQ_Menu::idleTick), 0.02f);
    schedule(static_cast<fern::ScheduleSelector>(&RQ_Menu::updateClouds));
    Layer::onEnterTransitionDidFinish();
}

void RQ_Menu::onExit() {
    unscheduleAllCallbacks();
    // The children go first because their sprites hold textures, which removeUnusedTextures could
    // not drop while they are in use.
    removeAllChildrenWithCleanup(true);
    titleArt = nullptr;
    fern::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    Layer::onExit();
}

bool RQ_Menu::onTouchBegan(fern::Touch*, fern::Event*) {
    return true;
}

void RQ_Menu::onTouchMoved(fern::Touch*, fern::Event*) {}

void RQ_Menu::onTouchEnded(fern::Touch*, fern::Event*) {}

void RQ_Menu::idleTick(float) {}

void RQ_Menu::updateClouds(float deltaTime) {
    CloudLaunch launch;
    if (spawnCloud(cloudTimer, cloudSide, deltaTime, visibleSize, launch)) RQ_Play::launchCloud(this, launch);
}

void RQ_Menu::playButtonEffect(fern::Ref* sender, fern::ui::Widget::TouchEventType type) {
    RQ_Play::playButtonEffect(sender, type);
}
