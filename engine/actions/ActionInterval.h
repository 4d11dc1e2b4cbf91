#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "actions/Action.h"
#include "base/Value.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fern {

class Animation;
class EventCustom;
class SpriteFrame;

// An action spread over its duration: each step turns the time elapsed into a progress from 0 to 1 and
// hands it to update. The frame in which the action starts counts no time, so its first update is 0.
class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    float getElapsed() const { return _elapsed; }

    // A duration of exactly 0 becomes FLT_EPSILON, so progress never divides by zero.
    bool initWithDuration(float duration);

protected:
    ActionInterval() = default;

    float _elapsed = 0;
    bool _firstTick = true;
};

// Two actions one after the other; longer sequences nest pairs from the left. Every inner action gets a
// final update with 1 and a stop before the next starts, so instant actions inside run exactly once,
// even when one long frame jumps past them.
class Sequence : public ActionInterval {
public:
    // Null when either action is null.
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);
    // The actions in order, up to the first null (a trailing nullptr may mark the end). A single action is
    // padded with an ExtraAction; null when the first action is null.
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        return createWithList({first, more...});
    }
    static Sequence* createWithList(std::initializer_list<FiniteTimeAction*> actions);

    ~Sequence() override;

    // Null when one of the two actions cannot run backwards.
    Sequence* reverse() const override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

protected:
    Sequence() = default;

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0;
    // The inner action updated last: 0, 1, or -1 before the first update.
    int _last = -1;
};

// Repeats its inner action until it is removed or stopped. A frame that overshoots the inner action's end
// carries the remainder (within one cycle) into the next run.
class RepeatForever : public ActionInterval {
public:
    // Null for a null inner action.
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    // Null when the inner action cannot run backwards.
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    ActionInterval* getInnerAction() const { return _innerAction; }

    bool initWithAction(ActionInterval* action);

protected:
    RepeatForever() = default;

    ActionInterval* _innerAction = nullptr;
};

// Does nothing for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    DelayTime() = default;
};

// Moves its target by a delta. Moves stack: whatever else moved the target since the last update (the
// game, another move) is kept, and this action's share is added on top.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, const Vec3& deltaPosition);

protected:
    MoveBy() = default;

    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

// Moves its target to a position: a MoveBy whose delta is measured when it starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);

    MoveTo* clone() const override;
    // Null: the start is only known once it runs.
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

    bool initWithDuration(float duration, const Vec3& position);

protected:
    MoveTo() = default;

    Vec3 _endPosition;
};

// Scales its target to an end scale on each axis.
class ScaleTo : public ActionInterval {
public:
    // The same end scale on all three axes.
    static ScaleTo* create(float duration, float scale);
    // The z scale ends at 1.
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

protected:
    ScaleTo() = default;

    float _startScaleX = 1;
    float _startScaleY = 1;
    float _startScaleZ = 1;
    float _endScaleX = 1;
    float _endScaleY = 1;
    float _endScaleZ = 1;
    float _deltaX = 0;
    float _deltaY = 0;
    float _deltaZ = 0;
};

// Fades its target's opacity to a value; intermediate opacities are truncated toward zero.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, uint8_t opacity);

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Plays a frame animation on a sprite: each frame's sprite frame is shown from its share of the pass on,
// for as many passes as the animation's loops. Frames carrying user data announce themselves with the
// event "FernAnimationFrameDisplayedNotification".
class Animate : public ActionInterval {
public:
    static constexpr const char* AnimationFrameDisplayedNotification =
        "FernAnimationFrameDisplayedNotification";

    // What the frame-displayed event's user data points to.
    struct AnimationFrameData {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null for a null animation.
    static Animate* create(Animation* animation);

    ~Animate() override;

    // Over the frames in reverse order.
    Animate* reverse() const override;
    // Over the animation's clone.
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    // Puts the frame shown before the start back when the animation asks for it.
    void stop() override;
    void update(float t) override;

    bool initWithAnimation(Animation* animation);
    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    int getCurrentFrameIndex() const { return _currFrameIndex; }

protected:
    Animate() = default;

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrameData _frameDisplayedEventInfo;
};

// The zero-length filler that pads a one-action sequence; done at once and does nothing.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;

protected:
    ExtraAction() = default;
};

}  // namespace fern
