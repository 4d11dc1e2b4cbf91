/*
 * Drives a single OpenAL source directly, following each source call with an error check whose
 * result is kept as the last error. The engine hands over the source name, index and itself
 * through init, which has to come before any other call. Attaching a sound and asking its duration
 * go back to that engine, and destruction reports to it. Muting works through the gain, while
 * disabling stops the source and makes play refuse.
 */
#include "audio/ios/FSSoundSource.h"

#include <AL/alc.h>

#include "audio/ios/FSSoundEngine.h"
#include "host/app/NotificationCenter.h"

namespace fern {

bool FSSoundSource::init(ALuint theSourceId, int index, FSSoundEngine* engine) {
    _sourceId = theSourceId;
    _sourceIndex = index;
    _engine = engine;
    enabled_ = true;
    mute_ = false;
    // Reads the gain from OpenAL, so _sourceId must already be set.
    _preMuteGain = gain();
    return true;
}

FSSoundSource::~FSSoundSource() {
    if (_engine) _engine->_soundSourcePreRelease(this);
}

bool FSSoundSource::recordError() {
    // alGetError also clears the stored error, so one call's failure does not show up as the next
    // call's.
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

void FSSoundSource::setFloatProperty(ALenum property, float value) {
    alSourcef(_sourceId, property, value);
    recordError();
}

float FSSoundSource::floatProperty(ALenum property) {
    ALfloat value = 0;
    alGetSourcef(_sourceId, property, &value);
    recordError();
    return value;
}

void FSSoundSource::setPitch(float pitch) {
    setFloatProperty(AL_PITCH, pitch);
}

float FSSoundSource::pitch() {
    return floatProperty(AL_PITCH);
}

void FSSoundSource::setGain(float gain) {
    setFloatProperty(AL_GAIN, gain);
}

float FSSoundSource::gain() {
    return floatProperty(AL_GAIN);
}

void FSSoundSource::setPan(float pan) {
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    recordError();
}

float FSSoundSource::pan() {
    ALfloat x = 0, y = 0, z = 0;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    recordError();
    return x;
}

void FSSoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

bool FSSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    recordError();
    return value == AL_TRUE;
}

bool FSSoundSource::isPlaying() {
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

bool FSSoundSource::play() {
    if (!enabled_) return false;
    // Drops an error left by earlier OpenAL calls, which would otherwise make a successful start
    // count as failed.
    alGetError();
    alSourcePlay(_sourceId);
    if (recordError()) return true;
    if (!alcGetCurrentContext()) host::NotificationCenter::defaultCenter().post(kCDN_BadAlContext);
    return false;
}

bool FSSoundSource::pause() {
    alSourcePause(_sourceId);
    return recordError();
}

bool FSSoundSource::stop() {
    alSourceStop(_sourceId);
    return recordError();
}

bool FSSoundSource::rewind() {
    alSourceRewind(_sourceId);
    return recordError();
}

void FSSoundSource::setSoundId(int soundId) {
    _engine->_soundSourceAttachToBuffer(this, soundId);
}

float FSSoundSource::durationInSeconds() {
    return _engine->bufferDurationInSeconds(_soundId);
}

void FSSoundSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        // Saved before the gain goes to zero: at gain 0.6, muting stores 0.6 and unmuting sets it
        // again. The early return keeps a repeated mute from storing 0.
        _preMuteGain = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void FSSoundSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling again only lets play work; it does not restart the sound.
    if (!enabledValue) stop();
}

}  // namespace fern
