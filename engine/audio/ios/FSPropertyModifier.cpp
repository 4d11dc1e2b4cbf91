#include "audio/ios/FSPropertyModifier.h"

#include "audio/ios/FSFloatInterpolator.h"
#include "audio/ios/FSLongAudioSource.h"
#include "audio/ios/FSSoundEngine.h"
#include "audio/ios/FSSoundSource.h"

namespace fern {

bool FSPropertyModifier::init(Ref* theTarget, int type, float startVal, float endVal) {
    target_ = theTarget;
    if (target_) target_->retain();
    startValue_ = startVal;
    endValue_ = endVal;
    interpolator_ = new FSFloatInterpolator();
    interpolator_->init(type, startVal, endVal);
    return true;
}

FSPropertyModifier::~FSPropertyModifier() {
    if (interpolator_) interpolator_->release();
    if (target_) target_->release();
}

void FSPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
}

void FSPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    interpolator_->setStart(value);
}

void FSPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    interpolator_->setEnd(value);
}

int FSPropertyModifier::interpolationType() const {
    return interpolator_->interpolationType();
}

void FSPropertyModifier::setInterpolationType(int type) {
    interpolator_->setInterpolationType(type);
}

void FSSoundSourceModifier::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSSoundSource>()) (source->*setter_)(newVal);
}

float FSSoundSourceModifier::_getTargetProperty() {
    auto* source = targetAs<FSSoundSource>();
    return source ? (source->*getter_)() : 0.0f;
}

void FSSoundSourceModifier::_stopTarget() {
    if (auto* source = targetAs<FSSoundSource>()) source->stop();
}

const std::type_info& FSSoundSourceModifier::_allowableType() const {
    return typeid(FSSoundSource);
}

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
    if (auto* source = targetAs<FSLongAudioSource>()) source->pause();
}

const std::type_info& FSLongAudioSourceFader::_allowableType() const {
    return typeid(FSLongAudioSource);
}

}  // namespace fern
