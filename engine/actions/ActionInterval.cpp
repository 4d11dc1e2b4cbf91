/*
 * Runs actions over time by turning frame times into a progress from 0 to 1 and passing it to
 * update. ActionInterval keeps the clock. Moves, scales and fades read the node's state in
 * startWithTarget and write values between that and the goal in update, so a start has to come
 * first. Sequence divides its progress between two parts, RepeatForever restarts its inner action
 * each time it ends, and Animate maps progress to the sprite frames due by then. The containers
 * retain the actions they hold until they are destroyed.
 */
#include "actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/ScriptSupport.h"
#include "scene/Animation.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

namespace fern {

// ---- ActionInterval

bool ActionInterval::initWithDuration(float duration) {
    // A zero length becomes the tiny FLT_EPSILON, so divisions by the duration, such as the split
    // in Sequence, stay finite. getDuration then returns that value and not 0.
    _duration = duration == 0 ? FLT_EPSILON : duration;
    _elapsed = 0;
    _firstTick = true;
    return true;
}

ActionInterval* ActionInterval::clone() const {
    return nullptr;
}

ActionInterval* ActionInterval::reverse() const {
    return nullptr;
}

bool ActionInterval::isDone() const {
    // After the first step the elapsed time is still 0, so even an action created with no length
    // needs a second step to be done.
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first step after a start counts no time, whatever dt is, so update begins at 0. With a
    // duration of 2 and steps of 0.5 the progress runs 0, 0.25, 0.5.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    // setDuration can store 0 or less after init, so the divisor is bounded here as well.
    float t = _elapsed / std::fmax(_duration, FLT_EPSILON);
    if (t >= 1) {
        // Caps a frame that runs past the end, so update's last value is exactly 1. The negated
        // test below also turns a NaN into 0.
        t = 1;
    } else if (!(t > 0)) {
        t = 0;
    }
    if (_scriptType == kScriptTypeBound && ScriptEngineManager::sendActionEvent(this, kActionUpdate, &t))
        return;
    update(t);
}

// ---- Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    return createWith(new (std::nothrow) Sequence(),
                      [&](Sequence* sequence) { return sequence->initWithTwoActions(actionOne, actionTwo); });
}

Sequence* Sequence::createWithList(std::initializer_list<FiniteTimeAction*> actions) {
    auto it = actions.begin();
    // A null entry ends the list, so a null in first place counts as an empty list.
    if (it == actions.end() || !*it) return nullptr;
    FiniteTimeAction* previous = *it++;
    // A sequence holds exactly two parts, so a lone action is paired with an empty one.
    if (it == actions.end() || !*it) return createWithTwoActions(previous, ExtraAction::create());
    for (; it != actions.end() && *it; ++it) {
        // Longer lists nest to the left: a, b, c becomes a sequence of (a, b) and c.
        previous = createWithTwoActions(previous, *it);
    }
    // The loop has run at least once here, so the pointer came from createWithTwoActions and the
    // cast holds.
    return static_cast<Sequence*>(previous);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    // Refused before anything is retained, so the destructor of a failed sequence finds two null
    // parts.
    if (!actionOne || !actionTwo) return false;
    ActionInterval::initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    actionOne->retain();
    actionTwo->retain();
    _actions[0] = actionOne;
    _actions[1] = actionTwo;
    return true;
}

Sequence::~Sequence() {
    if (_actions[0]) _actions[0]->release();
    if (_actions[1]) _actions[1]->release();
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const {
    // A part without a reverse (a MoveTo) leaves the whole sequence without one.
    FiniteTimeAction* second = _actions[1]->reverse();
    FiniteTimeAction* first = _actions[0]->reverse();
    // The parts change places, so what was done last is undone first.
    return createWithTwoActions(second, first);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The first part's share of the whole: lengths of 1 and 3 split at 0.25. Two parts of zero
    // length split at 0, as the total is then FLT_EPSILON.
    _split = _actions[0]->getDuration() / _duration;
    // -1 means that neither part has started in this run.
    _last = -1;
}

void Sequence::stop() {
    // Only the part started last can still be running; update has stopped the other one.
    if (_last != -1) _actions[_last]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int found;
    float localT;
    // Rescales the progress to the part it falls in. With a split of 0.25, a t of 0.125 puts the
    // first part at 0.5, and a t of 0.625 puts the second at 0.375 / 0.75 = 0.5.
    if (t < _split) {
        found = 0;
        localT = _split != 0 ? t / _split : 1;
        if (_last == 1) {
            // Running backwards past the split: the second action is rewound and let go.
            _actions[1]->update(0);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // A split of 1 means the second part has no measurable length; it goes straight to its
        // end, which also avoids dividing by zero.
        localT = _split == 1 ? 1 : (t - _split) / (1 - _split);
        if (_last == -1) {
            // The first action was skipped entirely (zero length or a very long frame): it still runs once.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame may have left the first part short of its end, so it is brought to 1
            // before the second part starts from the result.
            _actions[0]->update(1);
            _actions[0]->stop();
        }
    }
    FiniteTimeAction* action = _actions[found];
    // Keeps an instant action, whose isDone is constantly true, from running again on each later
    // update.
    if (found == _last && action->isDone()) return;
    // Started only when its turn comes, so the part reads the node's state as the earlier one left
    // it.
    if (found != _last) action->startWithTarget(_target);
    action->update(localT);
    _last = found;
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createWith(new (std::nothrow) RepeatForever(),
                      [&](RepeatForever* repeat) { return repeat->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // This duration does not end the action: step drives the inner action directly and isDone
    // stays false.
    ActionInterval::initWithDuration(0);
    action->retain();
    _innerAction = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (_innerAction) _innerAction->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(_innerAction->clone());
}

RepeatForever* RepeatForever::reverse() const {
    // An inner action without a reverse passes null here, which initWithAction refuses.
    return create(_innerAction->reverse());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    _innerAction->step(dt);
    if (!_innerAction->isDone()) return;
    const float innerDuration = _innerAction->getDuration();
    // The time past the end carries over, so the loop keeps its pace: an inner action of 1 second
    // that has reached 1.25 restarts and is moved on to 0.25.
    float overshoot = _innerAction->getElapsed() - innerDuration;
    // Passes that a long frame skipped whole are dropped, not played: with a length of 1 an
    // overshoot of 3.5 becomes 0.5.
    if (overshoot > innerDuration) overshoot = std::fmod(overshoot, innerDuration);
    _innerAction->startWithTarget(_target);
    // The restart's first tick counts no time; the overshoot goes into the step after it.
    _innerAction->step(0);
    _innerAction->step(overshoot);
}

bool RepeatForever::isDone() const {
    return false;
}

// ---- DelayTime

DelayTime* DelayTime::create(float duration) {
    return createWith(new (std::nothrow) DelayTime(),
                      [&](DelayTime* delay) { return delay->initWithDuration(duration); });
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    return create(_duration);
}

// ---- MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    return create(duration, Vec3(deltaPosition.x, deltaPosition.y, 0));
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition) {
    return createWith(new (std::nothrow) MoveBy(),
                      [&](MoveBy* move) { return move->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const {
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The two positions start out equal, so the first update sees a shift only if something else
    // moves the node in between.
    _previousPosition = _startPosition = target->getPosition3D();
}

void MoveBy::update(float t) {
    if (!_target) return;
    const Vec3 current = _target->getPosition3D();
    // Whatever moved the target since the last update stays moved.
    _startPosition = _startPosition + (current - _previousPosition);
    // Example with a delta of 10: the update at 0.5 left the node at 5 and something else moved it
    // to 7. The start becomes 2, and the update at 0.6 sets 8. Two moves on one node add up in
    // this way.
    const Vec3 position = _startPosition + _positionDelta * t;
    _target->setPosition3D(position);
    _previousPosition = position;
}

// ---- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return create(duration, Vec3(position.x, position.y, 0));
}

MoveTo* MoveTo::create(float duration, const Vec3& position) {
    return createWith(new (std::nothrow) MoveTo(),
                      [&](MoveTo* move) { return move->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec3& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _endPosition);
}

MoveTo* MoveTo::reverse() const {
    // The way back depends on where the node stands at the start, which is not known in advance.
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Turns the goal into a delta once per start and leaves the rest to MoveBy's update. If
    // something else shifts the node on the way, it therefore ends off the goal by that shift.
    _positionDelta = _endPosition - target->getPosition3D();
}

// ---- ScaleTo

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    // This form also drives the z scale to 1, whatever the node had before.
    return create(duration, scaleX, scaleY, 1);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ) {
    return createWith(new (std::nothrow) ScaleTo(), [&](ScaleTo* scaleTo) {
        return scaleTo->initWithDuration(duration, scaleX, scaleY, scaleZ);
    });
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleTo* ScaleTo::reverse() const {
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Taken anew at each start, so a restarted action scales from the node's current values.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // Computed from the start values, not from the current scale, so a change made by something
    // else is overwritten, unlike in MoveBy.
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

// ---- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createWith(new (std::nothrow) FadeTo(),
                      [&](FadeTo* fade) { return fade->initWithDuration(duration, opacity); });
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const {
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromOpacity = target->getOpacity();
}

// Halfway from 255 to 0 the value is 127.5, which is stored as 127.
void FadeTo::update(float t) {
    if (!_target) return;
    // Between the two opacities, so the truncation toward zero stays within 0..255.
    _target->setOpacity(static_cast<uint8_t>(_fromOpacity + (_toOpacity - _fromOpacity) * t));
}

// ---- Animate

Animate* Animate::create(Animation* animation) {
    // Checked here because initWithAnimation reads the animation before anything else.
    if (!animation) return nullptr;
    return createWith(new (std::nothrow) Animate(),
                      [&](Animate* animate) { return animate->initWithAnimation(animation); });
}

Animate::~Animate() {
    if (_animation) _animation->release();
    if (_origFrame) _origFrame->release();
    if (_frameDisplayedEvent) _frameDisplayedEvent->release();
}

bool Animate::initWithAnimation(Animation* animation) {
    const float singleDuration = animation->getDuration();
    // The action spans all loops, while the split times below cover a single pass.
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    if (_origFrame) _origFrame->release();
    _origFrame = nullptr;
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    // A pass of no length shows every frame at once.
    const float newUnitOfTimeValue = animation->getTotalDelayUnits() > 0 && singleDuration > 0
                                         ? singleDuration / animation->getTotalDelayUnits()
                                         : 0;
    // Each frame's split time is the share of a pass that lies before it: delays of 1, 2 and 1
    // units give 0, 0.25 and 0.75. The frame's own units are added after its value is taken, so it
    // appears at the beginning of its slot.
    float accumUnitsOfTime = 0;
    for (AnimationFrame* frame : frames) {
        const float value =
            newUnitOfTimeValue > 0 ? accumUnitsOfTime * newUnitOfTimeValue / singleDuration : 0;
        accumUnitsOfTime += frame->getDelayUnits();
        _splitTimes.push_back(value);
    }
    return true;
}

void Animate::setAnimation(Animation* animation) {
    if (animation == _animation) return;
    // Retained first, in case the old animation's release would take the new one with it.
    if (animation) animation->retain();
    if (_animation) _animation->release();
    _animation = animation;
}

Animate* Animate::clone() const {
    return create(_animation->clone());
}

Animate* Animate::reverse() const {
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    // Counts down through index 0 without letting the unsigned index wrap inside the loop.
    for (size_t i = frames.size(); i-- > 0;) {
        AnimationFrame* frame = frames.at(i);
        if (!frame) break;
        reversed.pushBack(frame->clone());
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    // Not among the arguments of create, so it has to be carried over by hand.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    // A frame kept from an earlier run is let go first, so a restart neither leaks it nor restores
    // a stale one.
    if (_origFrame) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    if (_animation->getRestoreOriginalFrame() && sprite) {
        _origFrame = sprite->getSpriteFrame();
        if (_origFrame) _origFrame->retain();
    }
    // Both counters go back to zero so that the action can be started again, as RepeatForever
    // does.
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    // Has to run before the base's stop, which clears the target.
    if (_animation->getRestoreOriginalFrame() && _target) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    // At exactly 1 the progress is not wrapped, as the remainder would be 0 and the last frames of
    // the final pass would be missed.
    if (t < 1.0f) {
        // The whole part is now the loop and the rest the place within it: with 3 loops, a t of
        // 0.5 becomes 1.5, which is loop 1 at 0.5.
        t *= static_cast<float>(_animation->getLoops());
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }

    auto* sprite = dynamic_cast<Sprite*>(_target);
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    // Frames given to the animation after this action was made have no split time.
    const auto numberOfFrames = static_cast<int>(std::min(frames.size(), _splitTimes.size()));
    // Goes on from the first frame not yet shown. A long step passes through the frames it covers
    // in turn, so their events are still sent.
    for (int i = _nextFrame; i < numberOfFrames; ++i) {
        if (_splitTimes[static_cast<size_t>(i)] > t) break;
        _currFrameIndex = i;
        AnimationFrame* frame = frames.at(static_cast<size_t>(i));
        // A target that is not a sprite shows nothing, but its frame events still go out.
        if (sprite) sprite->setSpriteFrame(frame->getSpriteFrame());
        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            if (!_frameDisplayedEvent)
                _frameDisplayedEvent = new EventCustom(AnimationFrameDisplayedNotification);
            _frameDisplayedEventInfo.target = _target;
            // The event carries pointers to this action's info and the frame's own map, and the
            // next frame reuses the info. A listener must copy what it wants to keep.
            _frameDisplayedEventInfo.userInfo = &userInfo;
            _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
        }
        _nextFrame = i + 1;
    }
}

// ---- ExtraAction

ExtraAction* ExtraAction::create() {
    // An action with nothing to do, used by createWithList to fill the second place.
    return createWith(new (std::nothrow) ExtraAction());
}

ExtraAction* ExtraAction::clone() const {
    return create();
}

ExtraAction* ExtraAction::reverse() const {
    return create();
}

}  // namespace fern
