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

void FSSoundSourceFader::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSSoundSource>()) source->setGain(newVal);
}

float FSSoundSourceFader::_getTargetProperty() {
    auto* source = targetAs<FSSoundSource>();
    return source ? source->gain() : 0.0f;
}

void FSSoundSourceFader::_stopTarget() {
    if (auto* source = targetAs<FSSoundSource>()) source->stop();
}

const std::type_info& FSSoundSourceFader::_allowableType() const {
    return typeid(FSSoundSource);
}

void FSSoundSourcePanner::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSSoundSource>()) source->setPan(newVal);
}

float FSSoundSourcePanner::_getTargetProperty() {
    auto* source = targetAs<FSSoundSource>();
    return source ? source->pan() : 0.0f;
}

void FSSoundSourcePanner::_stopTarget() {
    if (auto* source = targetAs<FSSoundSource>()) source->stop();
}

const std::type_info& FSSoundSourcePanner::_allowableType() const {
    return typeid(FSSoundSource);
}

void FSSoundSourcePitchBender::_setTargetProperty(float newVal) {
    if (auto* source = targetAs<FSSoundSource>()) source->setPitch(newVal);
}

float FSSoundSourcePitchBender::_getTargetProperty() {
    auto* source = targetAs<FSSoundSource>();
    return source ? source->pitch() : 0.0f;
}

void FSSoundSourcePitchBender::_stopTarget() {
    if (auto* source = targetAs<FSSoundSource>()) source->stop();
}

const std::type_info& FSSoundSourcePitchBender::_allowableType() const {
    return typeid(FSSoundSource);
}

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
