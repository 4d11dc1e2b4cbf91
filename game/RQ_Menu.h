#pragma once

#include "math/Geometry.h"
#include "scene/Layer.h"
#include "ui/Widget.h"

namespace fern {
class Scene;
class Sprite;
}  // namespace fern

// The title scene: background, title and character, the start button, one switch for music and sound,
// the leaderboard button, and clouds. Building it asks for the banner, counts the visit (loading or first
// writing the saved record on the first one) and may raise the pushed message.
class RQ_Menu : public fern::Layer {
public:
    // A new scene holding a new title layer.
    static fern::Scene* createScene();
    // Null when the layer cannot be initialised.
    static RQ_Menu* create();
    virtual bool initRes();

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Every touch that no button took is claimed and does nothing.
    bool onTouchBegan(fern::Touch* touch, fern::Event* event) override;
    void onTouchMoved(fern::Touch* touch, fern::Event* event) override;
    void onTouchEnded(fern::Touch* touch, fern::Event* event) override;

    // Every 0.02 s; it has nothing to do.
    void idleTick(float deltaTime);
    void updateClouds(float deltaTime);

    static void playButtonEffect(fern::Ref* sender, fern::ui::Widget::TouchEventType type);

    // The switch: tag 100 is shown while music and sound are on and turns them off; tag 101 the reverse.
    static constexpr int kSwitchOffTag = 100;
    static constexpr int kSwitchOnTag = 101;

    fern::Size visibleSize;
    fern::Sprite* titleArt = nullptr;
    float cloudTimer = 5.0f;
    int cloudSide = 0;

protected:
    RQ_Menu() = default;
    ~RQ_Menu() override = default;

private:
    void switchSound(bool on);
};
