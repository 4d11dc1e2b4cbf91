#pragma once

#include <functional>
#include <string>

#include "math/Vec2.h"
#include "scene/Layer.h"
#include "ui/Widget.h"

namespace fern {
class Animation;
class Scene;
class Sprite;
}  // namespace fern

struct CloudLaunch;

// The game itself: the role runs along the bottom and jumps up at the bouncing boss; a jump that touches
// it scores and speeds it up, a jump that misses ends the game and shows the result layer with again,
// main and leaderboard buttons. One layer alone in its scene; nothing runs until its entry has finished.
class RQ_Play : public fern::Layer {
public:
    // Null when the layer cannot be initialised.
    static RQ_Play* create();
    virtual bool initRes();

    // The frames prefix0.png .. prefix(count-1).png, each from the sprite-frame cache or, when missing
    // there, from an image file of that name (then cached as a frame).
    static fern::Animation* createAnimation(const char* prefix, int count, float delay);

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    bool onTouchBegan(fern::Touch* touch, fern::Event* event) override;
    void onTouchMoved(fern::Touch* touch, fern::Event* event) override;
    void onTouchEnded(fern::Touch* touch, fern::Event* event) override;

    // Per frame, in this order.
    void updateBoss(float deltaTime);
    void updateClouds(float deltaTime);
    void updateRoleDrag(float deltaTime);

    // Called at the ends of action sequences.
    void onJumpEnd(fern::Node* node);
    void showResult(fern::Node* node);
    void onRoleLanded(fern::Node* node);
    void onBossResume(fern::Node* node);
    void removeNode(fern::Node* node);

    void showHitEffect(const fern::Vec2& point);

    // The press effect of every button of the game's scenes: a little larger while held, a click on
    // release.
    static void playButtonEffect(fern::Ref* sender, fern::ui::Widget::TouchEventType type);

    // What both scenes share: a button with one image for all its states (null when it cannot be made),
    // and the start of a cloud.
    static fern::ui::Widget* addButton(fern::Node* parent, const char* image, const fern::Vec2& position,
                                       int zOrder, int tag, const std::function<void()>& onRelease);
    static void launchCloud(fern::Node* layer, const CloudLaunch& launch);
    // A new scene holding the layer (none when it is null).
    static fern::Scene* sceneWith(fern::Node* layer);
    // The running scene gives way to this one through a cross-fade of 0.5 s.
    static void fadeToScene(fern::Scene* scene);
    // A sprite of a frame from the sprite-frame cache; an empty sprite, with a log line, when it is missing.
    static fern::Sprite* frameSprite(const std::string& frameName);
    // A sprite of an image file; an empty sprite, with a log line, when it cannot be loaded.
    static fern::Sprite* fileSprite(const char* file);

    static constexpr int kJumpActionTag = 1111;
    static constexpr int kHintTag = 1000;
    static constexpr int kScoreDigitsTag = 100;
    static constexpr int kBestDigitsTag = 101;
    static constexpr int kResultScoreTag = 10;
    static constexpr int kResultBestTag = 11;
    static constexpr int kMainButtonTag = 100;

    // 0 while the role stands and takes touches; 1 while a jump, its return or the game's end runs.
    int state = 0;
    bool dragPending = false;
    fern::Vec2 dragDelta;
    fern::Sprite* role = nullptr;
    fern::Sprite* boss = nullptr;
    fern::Layer* gameLayer = nullptr;
    fern::Layer* resultLayer = nullptr;
    // Points per frame; each component is plus or minus bossSpeed.
    fern::Vec2 bossVelocity;
    int hitThisJump = 0;
    bool bossPaused = false;
    float cloudTimer = 0.0f;
    int cloudSide = 0;
    bool gameOver = false;
    float bossSpeed = 5.0f;

protected:
    RQ_Play() = default;
    ~RQ_Play() override = default;

private:
    void addResultLayer(const fern::Size& visible);
    void runBossRest();
};
