#pragma once

#include <typeinfo>

#include "base/Ref.h"

namespace fern {

class FSFloatInterpolator;
class FSSoundSource;

// Drives one property of a target along an interpolation curve; the caller advances t. At t = 1 the property
// takes the end value and, when asked, the target is stopped. Holds its target.
class FSPropertyModifier : public Ref {
public:
    FSPropertyModifier() = default;
    ~FSPropertyModifier() override;

    bool init(Ref* theTarget, int type, float startVal, float endVal);
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

protected:
    virtual void _setTargetProperty(float newVal) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    // The class a target should be of.
    virtual const std::type_info& _allowableType() const { return typeid(Ref); }

    // The target as the subclass's class, or null when it is of another class.
    template <class T>
    T* targetAs() const {
        return dynamic_cast<T*>(_target);
    }

private:
    FSFloatInterpolator* _interpolator = nullptr;
    float _startValue = 0;
    float _endValue = 0;
    Ref* _target = nullptr;
    bool _stopTargetWhenComplete = false;
};

// One property of a sound source, read and written through the source's own accessors; stopping stops the
// source.
class FSSoundSourceModifier : public FSPropertyModifier {
protected:
    using Getter = float (FSSoundSource::*)();
    using Setter = void (FSSoundSource::*)(float);
    FSSoundSourceModifier(Getter getter, Setter setter) : _getter(getter), _setter(setter) {}

    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;

private:
    Getter _getter;
    Setter _setter;
};

// The gain of a sound source.
class FSSoundSourceFader : public FSSoundSourceModifier {
public:
    FSSoundSourceFader();
};

// The pan of a sound source.
class FSSoundSourcePanner : public FSSoundSourceModifier {
public:
    FSSoundSourcePanner();
};

// The pitch of a sound source.
class FSSoundSourcePitchBender : public FSSoundSourceModifier {
public:
    FSSoundSourcePitchBender();
};

// The sound engine's master gain; stopping stops all its sounds.
class FSSoundEngineFader : public FSPropertyModifier {
protected:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

// The volume of a long audio source; stopping pauses it.
class FSLongAudioSourceFader : public FSPropertyModifier {
protected:
    void _setTargetProperty(float newVal) override;
    float _getTargetProperty() override;
    void _stopTarget() override;
    const std::type_info& _allowableType() const override;
};

}  // namespace fern
