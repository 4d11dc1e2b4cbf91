/*
 * Builds timed sprite-frame sequences and the steps they are made of. The factories hand a fresh
 * object to createWith and fill it through an init method in the callback. Those init methods also
 * add up the delay units from which the length of a pass is worked out.
 */
#include "scene/Animation.h"

#include <new>

#include "scene/SpriteFrame.h"

namespace fern {

// ---- AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    return createWith(new (std::nothrow) AnimationFrame(), [&](AnimationFrame* frame) {
        frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
        return true;
    });
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame) _spriteFrame->release();
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits,
                                         const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

// Retains the new frame before releasing the old one, so passing the frame already held cannot
// free it in between. Null just drops the reference.
void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame) frame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

// ---- Animation

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    return createWith(new (std::nothrow) Animation(), [&](Animation* animation) {
        animation->initWithSpriteFrames(frames, delay, loops);
        return true;
    });
}

Animation* Animation::create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops) {
    return createWith(new (std::nothrow) Animation(), [&](Animation* animation) {
        animation->initWithAnimationFrames(arrayOfAnimationFrameNames, delayPerUnit, loops);
        return true;
    });
}

// Each sprite frame becomes a step of one delay unit, so 8 frames at a delay of 0.1 give a pass of
// 0.8. A step that could not be created is left out of both the list and the total.
bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* spriteFrame : frames) {
        AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1, ValueMap());
        if (!frame) continue;
        _frames.pushBack(frame);
        _totalDelayUnits += 1;
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrames,
                                        float delayPerUnit, unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(arrayOfAnimationFrames);
    // Adds onto a total that starts at 0, so a fresh animation is expected. Steps of 1, 2 and 1
    // units at 0.5 per unit last 2.
    for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    if (&frames == &_frames) return;
    _frames = frames;
}

Animation* Animation::clone() const {
    return createWith(new (std::nothrow) Animation(), [&](Animation* animation) {
        animation->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
        // The restore flag is no argument of the init method, so it is carried over separately.
        animation->setRestoreOriginalFrame(_restoreOriginalFrame);
        return true;
    });
}

}  // namespace fern
