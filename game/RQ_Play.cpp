/*
 * Runs one round of the game, from the built scene to the result panel. A drag moves the role
 * sideways and the release starts a jump, while updateBoss steps the boss and tests for a hit each
 * frame. A hit stops the jump, scores, and sends role and boss through short sequences of their
 * own, whose callbacks onRoleLanded and onBossResume reopen play. A miss lets the jump run out
 * into onJumpEnd and showResult. The flags state, hitThisJump, bossPaused and gameOver keep these
 * phases apart, and the scores live in RQ_App.
 */
#include "game/RQ_Play.h"

#include <cstdio>
#include <new>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "game/BridgeFunctions.h"
#include "game/CloudSpawner.h"
#include "game/PlayRules.h"
#include "game/RQ_App.h"
#include "game/RQ_Menu.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene/Animation.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "scene/TransitionCrossFade.h"
#include "text/LabelAtlas.h"
#include "ui/Button.h"

using fern::Vec2;

namespace {

constexpr float kRoleGround = 142.0f;
constexpr float kSceneFade = 0.5f;

fern::Sprite* addSprite(fern::Node* parent, fern::Sprite* sprite, const Vec2& anchor, const Vec2& position,
                        int zOrder) {
    // The sprite must not be null. frameSprite and fileSprite return an empty sprite when the art
    // is missing, which keeps this call valid.
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    parent->addChild(sprite, zOrder);
    return sprite;
}

fern::Action* forever(fern::Animation* animation) {
    return fern::RepeatForever::create(fern::Animate::create(animation));
}

std::string digits(int value) {
    return fern::stringFormat("%d", value);
}

// Tags are unique only within one parent: 100 is the score in gameLayer but the main button in
// resultLayer. A child that is missing or is not a number label is skipped.
void showDigits(fern::Node* parent, int tag, int value) {
    if (auto* label = dynamic_cast<fern::LabelAtlas*>(parent->getChildByTag(tag)))
        label->setString(digits(value));
}

void playLoopedTitleMusic() {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    audio->preloadBackgroundMusic("sound/game_bg0.wav");
    audio->playBackgroundMusic("sound/game_bg0.wav", true);
}

}  // namespace

fern::Scene* RQ_Play::sceneWith(fern::Node* layer) {
    fern::Scene* scene = fern::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

void RQ_Play::fadeToScene(fern::Scene* scene) {
    fern::Director::getInstance()->replaceScene(fern::TransitionCrossFade::create(kSceneFade, scene));
}

RQ_Play* RQ_Play::create() {
    return createWith(new (std::nothrow) RQ_Play(), [&](RQ_Play* layer) { return layer->initRes(); });
}

bool RQ_Play::initRes() {
    if (!Layer::init()) return false;
    bossSpeed = 5.0f;
    RQ_App* app = RQ_App::getInstance();
    // Cleared before the labels below are made, since the play and result digits are both first
    // written from it.
    app->score = 0;
    bossPaused = false;
    hitThisJump = 0;
    gameOver = false;

    const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    addSprite(this, fileSprite("bg.jpg"), Vec2(0.5f, 0), Vec2(w / 2, 0), 0);
    gameLayer = fern::Layer::create();
    addChild(gameLayer, 10);
    addSprite(gameLayer, frameSprite("line.png"), Vec2(0.5f, 0), Vec2(w / 2, 315), 1);
    // Eight decorations, 80 points apart from x = 40 to x = 600, span a canvas 640 wide.
    for (int i = 0; i < 8; ++i) {
        fern::Sprite* decoration =
            addSprite(gameLayer, frameSprite("enmey0_0.png"), Vec2(0.5f, 1), Vec2(40.0f + 80.0f * i, h), 2);
        decoration->runAction(forever(createAnimation("enmey0_", 2, 0.2f)));
    }
    role = addSprite(gameLayer, frameSprite("role0_0.png"), Vec2(0.5f, 0.5f), Vec2(w / 2, kRoleGround), 12);
    state = 0;
    dragPending = false;
    dragDelta = Vec2::ZERO;
    addSprite(gameLayer, frameSprite("teach0.png"), Vec2(0.5f, 0), Vec2(w / 2, 125), 13)->setTag(kHintTag);
    addSprite(gameLayer, frameSprite("txt_point.png"), Vec2::ZERO, Vec2(5, 5), 13);
    app->addNumberLabel(gameLayer, digits(app->score).c_str(), "best09.png", Vec2(102, 8), Vec2::ZERO, 13,
                        kScoreDigitsTag);
    addSprite(gameLayer, frameSprite("txt_bests.png"), Vec2::ZERO, Vec2(w / 2 + 5, 5), 13);
    app->addNumberLabel(gameLayer, digits(app->bestScore).c_str(), "best09.png", Vec2(w / 2 + 129, 8),
                        Vec2::ZERO, 13, kBestDigitsTag);
    boss = addSprite(gameLayer, frameSprite("boss0_10.png"), Vec2(0.5f, 0.5f), Vec2(w / 2, h / 2), 11);
    addResultLayer(visible);

    boss->runAction(forever(createAnimation("boss0_1", 2, 0.5f)));
    bossVelocity = drawBossVelocity(bossSpeed);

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

void RQ_Play::addResultLayer(const fern::Size& visible) {
    const float w = visible.width;
    const float h = visible.height;
    RQ_App* app = RQ_App::getInstance();
    resultLayer = fern::Layer::create();
    // Built hidden along with the scene, so showResult can refresh its labels and swap the layers
    // without building anything.
    resultLayer->setVisible(false);
    addChild(resultLayer, 20);
    resultLayer->addChild(fern::LayerColor::create(fern::Color4B(0, 0, 0, 100), w, h), 0);
    addSprite(resultLayer, fileSprite("txt_chengji.png"), Vec2(0.5f, 1), Vec2(w / 2, h - 200), 11);
    app->addNumberLabel(resultLayer, digits(app->score).c_str(), "over09.png", Vec2(w / 2, h - 270),
                        Vec2(0.5f, 1), 11, kResultScoreTag);
    addSprite(resultLayer, fileSprite("txt_best.png"), Vec2(0.5f, 1), Vec2(w / 2, h - 440), 11);
    app->addNumberLabel(resultLayer, digits(app->bestScore).c_str(), "best09.png", Vec2(w / 2, h - 500),
                        Vec2(0.5f, 1), 11, kResultBestTag);

    const float d = buttonRowShift(visible);
    addButton(resultLayer, "btn_again.png", Vec2(w / 2, 393 + d), 15, -1, [] {
        fadeToScene(sceneWith(RQ_Play::create()));
        // With music on, the missed jump left the one-shot game-over track in place of the loop.
        // The main button needs no such call, as the title scene starts the loop itself.
        if (RQ_App::getInstance()->isMusic) playLoopedTitleMusic();
    });
    addButton(resultLayer, "btn_main.png", Vec2(w / 2, 259 + d), 15, kMainButtonTag,
              [] { fadeToScene(RQ_Menu::createScene()); });
    addButton(resultLayer, "btn_top.png", Vec2(w / 2, 139 + d), 15, -1, [] { showGameCenterLeaderboard(); });
}

// The index is put straight after the prefix, so "boss0_1" with count 2 means boss0_10.png and
// boss0_11.png. One pass lasts frames times delay: "efx_hit" with 3 frames at 0.05 s takes 0.15 s.
fern::Animation* RQ_Play::createAnimation(const char* prefix, int count, float delay) {
    fern::SpriteFrameCache* cache = fern::SpriteFrameCache::getInstance();
    fern::Vector<fern::SpriteFrame*> frames;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d.png", prefix, i);
        fern::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame) {
            fern::Texture2D* texture = fern::Director::getInstance()->getTextureCache()->addImage(name);
            // A missing image leaves its frame out, so the animation may be shorter than count.
            if (!texture) continue;
            frame = fern::SpriteFrame::createWithTexture(texture,
                                                         fern::Rect(Vec2::ZERO, texture->getContentSize()));
            cache->addSpriteFrame(frame, name);
        }
        frames.pushBack(frame);
    }
    return fern::Animation::createWithSpriteFrames(frames, delay, 1);
}

void RQ_Play::onEnterTransitionDidFinish() {
    schedule(static_cast<fern::ScheduleSelector>(&RQ_Play::updateBoss));
    schedule(static_cast<fern::ScheduleSelector>(&RQ_Play::updateClouds));
    schedule(static_cast<fern::ScheduleSelector>(&RQ_Play::updateRoleDrag));
    Layer::onEnterTransitionDidFinish();
}

void RQ_Play::onExit() {
    unscheduleAllCallbacks();
    // Dropping the children releases their hold on the textures before the purge below. The four
    // pointers may dangle from here on, so they are cleared at once.
    removeAllChildrenWithCleanup(true);
    role = boss = nullptr;
    gameLayer = resultLayer = nullptr;
    fern::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    Layer::onExit();
}

bool RQ_Play::onTouchBegan(fern::Touch*, fern::Event*) {
    // Refusing the touch keeps its later moves and release away from this layer, so no jump can
    // start in the air. After a missed jump state stays 1, and touches are refused for the rest of
    // the scene.
    if (state > 0) return false;
    if (fern::Node* hint = gameLayer->getChildByTag(kHintTag)) hint->setVisible(false);
    dragDelta = Vec2::ZERO;
    return true;
}

void RQ_Play::onTouchMoved(fern::Touch* touch, fern::Event*) {
    if (state != 0) return;
    // A later move in the same frame replaces one not yet applied.
    dragDelta = touch->getDelta();
    dragPending = true;
}

void RQ_Play::onTouchEnded(fern::Touch*, fern::Event*) {
    if (state != 0) return;
    // A move not yet applied is cancelled: dragPending may still be set, but updateRoleDrag then
    // works with a zero delta.
    dragDelta = Vec2::ZERO;
    state = 1;
    role->setSpriteFrame("role0_1.png");
    const float h = fern::Director::getInstance()->getVisibleSize().height;
    // The steps form one tagged action so that a hit can stop them together. Left alone, it rises
    // for 1.2 s, calls onJumpEnd, waits 1 s and shows the result 2.2 s after the release. On a
    // visible height of 960 the rise is 660 points, from y = 142 to 802.
    fern::Action* jump = fern::Sequence::create(
        fern::MoveBy::create(1.2f, Vec2(0, h - 300)),
        fern::CallFuncN::create(this, static_cast<fern::SEL_CallFuncN>(&RQ_Play::onJumpEnd)),
        fern::DelayTime::create(1.0f),
        fern::CallFuncN::create(this, static_cast<fern::SEL_CallFuncN>(&RQ_Play::showResult)));
    jump->setTag(kJumpActionTag);
    role->runAction(jump);
    RQ_App::getInstance()->playEffect("sound/jump.wav");
}

void RQ_Play::updateRoleDrag(float) {
    if (!dragPending) return;
    role->setPosition(draggedRolePosition(role->getPosition(), dragDelta.x,
                                          fern::Director::getInstance()->getVisibleSize()));
    dragPending = false;
}

void RQ_Play::updateBoss(float) {
    // bossPaused covers the half second after a hit and gameOver the time after a missed jump, so
    // no late hit can score once onJumpEnd has run.
    if (gameOver || bossPaused) return;
    Vec2 position = boss->getPosition();
    stepBoss(position, bossVelocity, fern::Director::getInstance()->getVisibleSize());
    boss->setPosition(position);
    const Vec2 rolePosition = role->getPosition();
    // hitThisJump stays set until the role has landed, so a boss that moves again during the fall
    // cannot score twice on one jump.
    if (hitThisJump || !roleHitsBoss(rolePosition, position)) return;

    bossPaused = true;
    hitThisJump = 1;
    RQ_App* app = RQ_App::getInstance();
    app->score += 1;
    showDigits(gameLayer, kScoreDigitsTag, app->score);
    showHitEffect(Vec2(rolePosition.x, rolePosition.y + 40));
    // The jump's end and the result belong to a missed jump only.
    role->stopActionByTag(kJumpActionTag);
    role->runAction(fern::Sequence::create(
        fern::MoveTo::create(0.5f, Vec2(rolePosition.x, kRoleGround)),
        fern::CallFuncN::create(this, static_cast<fern::SEL_CallFuncN>(&RQ_Play::onRoleLanded))));
    // The idle animation repeats forever and would go on changing the boss's frame over the hit
    // picture, so it is stopped here and started anew in onBossResume.
    boss->stopAllActions();
    // Prefix "boss0_2" with count 1 is the single frame boss0_20.png, held for 0.5 s, as long as
    // the role's fall.
    boss->runAction(fern::Sequence::create(
        fern::Animate::create(createAnimation("boss0_2", 1, 0.5f)), fern::DelayTime::create(0.0f),
        fern::CallFuncN::create(this, static_cast<fern::SEL_CallFuncN>(&RQ_Play::onBossResume))));
}

void RQ_Play::updateClouds(float deltaTime) {
    CloudLaunch launch;
    if (spawnCloud(cloudTimer, cloudSide, deltaTime, fern::Director::getInstance()->getVisibleSize(),
                   launch)) {
        launchCloud(this, launch);
    }
}

void RQ_Play::launchCloud(fern::Node* layer, const CloudLaunch& launch) {
    // A cloud goes on the layer itself at z 5: above the background at 0, behind gameLayer at 10
    // and the title character at 11. It removes itself once its move ends.
    fern::Sprite* cloud = addSprite(layer, frameSprite("cloud.png"), launch.anchor, launch.position, 5);
    cloud->setFlippedX(launch.flippedX);
    cloud->runAction(fern::Sequence::create(fern::MoveBy::create(launch.duration, launch.travel),
                                            fern::RemoveSelf::create(true)));
}

void RQ_Play::onRoleLanded(fern::Node*) {
    role->setSpriteFrame("role0_0.png");
    state = 0;
    hitThisJump = 0;
}

void RQ_Play::onBossResume(fern::Node*) {
    bossPaused = false;
    // The speed is raised first so that the new velocity is drawn from it; the boss leaves each
    // hit in a freshly drawn direction.
    bossSpeed = raisedBossSpeed(bossSpeed);
    bossVelocity = drawBossVelocity(bossSpeed);
    boss->runAction(forever(createAnimation("boss0_1", 2, 0.5f)));
}

void RQ_Play::showHitEffect(const Vec2& point) {
    fern::Sprite* effect = addSprite(gameLayer, frameSprite("efx_hit0.png"), Vec2(0.5f, 0.5f), point, 800);
    effect->runAction(fern::Sequence::create(
        fern::Animate::create(createAnimation("efx_hit", 3, 0.05f)),
        fern::CallFuncN::create(this, static_cast<fern::SEL_CallFuncN>(&RQ_Play::removeNode))));
}

// CallFuncN passes the node that ran the sequence, here the hit effect, which has to be a direct
// child of gameLayer.
void RQ_Play::removeNode(fern::Node* node) {
    gameLayer->removeChild(node, true);
}

void RQ_Play::onJumpEnd(fern::Node*) {
    role->setSpriteFrame("role0_2.png");
    gameOver = true;
    if (!RQ_App::getInstance()->isMusic) return;
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->preloadBackgroundMusic("sound/game_over.wav");
    audio->playBackgroundMusic("sound/game_over.wav", false);
}

void RQ_Play::showResult(fern::Node*) {
    RQ_App* app = RQ_App::getInstance();
    // Only a strictly higher score is saved and sent: with a best of 7, a score of 7 changes
    // nothing. Raising bestScore first lets the best label below show the new record.
    if (app->score > app->bestScore) {
        app->bestScore = app->score;
        app->saveInt("info_best_num", app->bestScore);
        submitGameCenterScore(app->bestScore);
    }
    showDigits(resultLayer, kResultScoreTag, app->score);
    showDigits(resultLayer, kResultBestTag, app->bestScore);
    gameLayer->setVisible(false);
    resultLayer->setVisible(true);
    // The frequency is handed over as a function, so it is read only if the counter calls for it.
    if (countGameOverForInterstitial(app->gameOverCount, [] { return getInterstitialFrequencyParam(); })) {
        showUnsafeInterstitialAd();
    }
}

void RQ_Play::playButtonEffect(fern::Ref* sender, fern::ui::Widget::TouchEventType type) {
    auto* button = static_cast<fern::Node*>(sender);
    switch (type) {
        case fern::ui::Widget::TouchEventType::BEGAN:
            button->setScale(1.1f);
            break;
        case fern::ui::Widget::TouchEventType::CANCELED:
            // A cancelled press gets its size back but no click, and addButton runs no action for
            // it.
            button->setScale(1.0f);
            break;
        case fern::ui::Widget::TouchEventType::ENDED:
            button->setScale(1.0f);
            RQ_App::getInstance()->playEffect("sound/click.aif");
            break;
        case fern::ui::Widget::TouchEventType::MOVED:
            break;
    }
}

fern::ui::Widget* RQ_Play::addButton(fern::Node* parent, const char* image, const Vec2& position, int zOrder,
                                     int tag, const std::function<void()>& onRelease) {
    fern::ui::Button* button =
        fern::ui::Button::create(image, image, image, fern::ui::Widget::TextureResType::LOCAL);
    if (!button) return nullptr;
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(position);
    // onRelease is copied into the handler because the reference may not outlast this call. The
    // press effect comes first, so the click is requested before an action such as switchSound
    // changes the settings.
    button->addTouchEventListener([onRelease](fern::Ref* sender, fern::ui::Widget::TouchEventType type) {
        playButtonEffect(sender, type);
        if (type == fern::ui::Widget::TouchEventType::ENDED) onRelease();
    });
    parent->addChild(button, zOrder, tag);
    return button;
}

fern::Sprite* RQ_Play::frameSprite(const std::string& frameName) {
    if (fern::SpriteFrame* frame = fern::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        return fern::Sprite::createWithSpriteFrame(frame);
    }
    fern::log("RQ_Play: no sprite frame %s", frameName.c_str());
    return fern::Sprite::create();
}

fern::Sprite* RQ_Play::fileSprite(const char* file) {
    if (fern::Sprite* sprite = fern::Sprite::create(file)) return sprite;
    fern::log("RQ_Play: no image %s", file);
    return fern::Sprite::create();
}
