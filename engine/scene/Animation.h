#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace fern {

class SpriteFrame;

// One step of a frame animation: a sprite frame, how many delay units it stays up, and data passed with
// the notice the animate action sends when the frame is shown.
class AnimationFrame : public Ref, public Clonable {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    // The copy has a sprite frame of its own.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0;
    ValueMap _userInfo;
};

// A timed sequence of sprite frames. One pass lasts the frames' delay units times the delay per unit;
// the animate action plays it `loops` times.
class Animation : public Ref, public Clonable {
public:
    // Every frame at one delay unit.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0,
                                             unsigned int loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& arrayOfAnimationFrameNames, float delayPerUnit,
                             unsigned int loops = 1);

    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0, unsigned int loops = 1);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& arrayOfAnimationFrames, float delayPerUnit,
                                 unsigned int loops);

    // Shares the frame objects with this animation.
    Animation* clone() const override;

    // One pass, without the loops.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames);
    // Whether the animate action puts back the frame shown before it started.
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restoreOriginalFrame) { _restoreOriginalFrame = restoreOriginalFrame; }
    unsigned int getLoops() const { return _loops; }

protected:
    Animation() = default;

    float _totalDelayUnits = 0;
    float _delayPerUnit = 0;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

}  // namespace fern
