/*
 * Moves one float property of a retained target along a curve, one step for each call of modify.
 * The base class owns the interpolator and decides between a curve step and the final step; the
 * subclasses say how the property is written and read and what stopping means. Each subclass casts
 * the target to its own class first, so a target of another class is left untouched and reads as
 * 0.
 */
#include "audio/ios/FSPropertyModifier.h"

#include "audio/ios/FSFloatInterpolator.h"
#include "audio/ios/FSLongAudioSource.h"
#include "audio/ios/FSSoundEngine.h"
#include "audio/ios/FSSoundSource.h"

namespace fern {

// Must run once before modify and the setters, which use the interpolator without a null check.
// The destructor gives back both references taken here: the retained target and the new
// interpolator.
bool FSPropertyModifier::init(Ref* theTarget, int type, float startVal, float endVal) {
    _target = theTarget;
    if (_target) _target->retain();
    _startValue = startVal;
    _endValue = endVal;
    _interpolator = new FSFloatInterpolator();
    _interpolator->init(type, startVal, endVal);
    return true;
}

FSPropertyModifier::~FSPropertyModifier() {
    if (_interpolator) _interpolator->release();
    if (_target) _target->release();
}

void FSPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(_interpolator->interpolate(t));
        return;
    }
    // The last step bypasses the curve, so the property lands exactly on the end value. A fade
    // from 1 to 0 that stops its target sets 0 first and stops afterwards.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete) _stopTarget();
}

void FSPropertyModifier::setStartValue(float value) {
    _startValue = value;
    _interpolator->setStart(value);
}

void FSPropertyModifier::setEndValue(float value) {
    _endValue = value;
    // The end is kept twice and both copies must agree: the curve uses the interpolator's, the
    // last step uses _endValue.
    _interpolator->setEnd(value);
}

int FSPropertyModifier::interpolationType() const {
    return _interpolator->interpolationType();
}

void FSPropertyModifier::setInterpolationType(int type) {
    _interpolator->setInterpolationType(type);
}

void FSSoundSourceModifier::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSSoundSource>()) (source->*_setter)(newVal);
}

float FSSoundSourceModifier::_getTargetProperty() {
    auto* source = targetAs<FSSoundSource>();
    return source ? (source->*_getter)() : 0.0f;
}

void FSSoundSourceModifier::_stopTarget() {
    if (auto* source = targetAs<FSSoundSource>()) source->stop();
}

const std::type_info& FSSoundSourceModifier::_allowableType() const {
    return typeid(FSSoundSource);
}

// The base class takes the accessors as member pointers, so one pair of overrides serves gain, pan
// and pitch.
FSSoundSourceFader::FSSoundSourceFader()
    : FSSoundSourceModifier(&FSSoundSource::gain, &FSSoundSource::setGain) {}

FSSoundSourcePanner::FSSoundSourcePanner()
    : FSSoundSourceModifier(&FSSoundSource::pan, &FSSoundSource::setPan) {}

FSSoundSourcePitchBender::FSSoundSourcePitchBender()
    : FSSoundSourceModifier(&FSSoundSource::pitch, &FSSoundSource::setPitch) {}

void FSSoundEngineFader::_setTargetProperty(float newVal) {
    if (auto* engine = targetAs<FSSoundEngine>()) engine->setMasterGain(newVal);
}

float FSSoundEngineFader::_getTargetProperty() {
    auto* engine = targetAs<FSSoundEngine>();
    return engine ? engine->masterGain() : 0.0f;
}

void FSSoundEngineFader::_stopTarget() {
    if (auto* engine = targetAs<FSSoundEngine>()) engine->stopAllSounds();
}

const std::type_info& FSSoundEngineFader::_allowableType() const {
    return typeid(FSSoundEngine);
}

void FSLongAudioSourceFader::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSLongAudioSource>()) source->setVolume(newVal);
}

float FSLongAudioSourceFader::_getTargetProperty() {
    auto* source = targetAs<FSLongAudioSource>();
    return source ? source->volume() : 0.0f;
}

void FSLongAudioSourceFader::_stopTarget() {
    // Unlike stop, pause does not set the flag that blocks the source's resume.
    if (auto* source = targetAs<FSLongAudioSource>()) source->pause();
}

const std::type_info& FSLongAudioSourceFader::_allowableType() const {
    return typeid(FSLongAudioSource);
}

}  // namespace fern
