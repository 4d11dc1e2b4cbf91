#include "host/audio/AudioSession.h"

#include "host/audio/AudioPlayer.h"
#include "host/app/NotificationCenter.h"

namespace host {

namespace {
// The error a refused activation reports ('!act').
constexpr int kActivationRefused = 0x21616374;
}  // namespace

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    callLog_.push_back("category " + category);
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active, int* errorCode) {
    callLog_.push_back(active ? "active 1" : "active 0");
    if (failingActivations_ > 0) {
        --failingActivations_;
        if (errorCode) *errorCode = kActivationRefused;
        return false;
    }
    active_ = active;
    if (errorCode) *errorCode = 0;
    return true;
}

void AudioSession::initialize(InterruptionListener listener, void* userData) {
    listener_ = listener;
    listenerData_ = userData;
}

void AudioSession::beginInterruption() {
    AudioPlayer::beginInterruption();
    if (listener_) listener_(listenerData_, kAudioSessionBeginInterruption);
    if (delegate_) delegate_->beginInterruption();
    NotificationCenter::defaultCenter().post(
        kAudioSessionInterruptionNotification, this,
        {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionTypeBegan}});
}

void AudioSession::endInterruption() {
    if (delegate_) delegate_->endInterruption();
    if (listener_) listener_(listenerData_, kAudioSessionEndInterruption);
    AudioPlayer::endInterruption();
    NotificationCenter::defaultCenter().post(
        kAudioSessionInterruptionNotification, this,
        {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionTypeEnded}});
}

void AudioSession::reset() {
    *this = AudioSession();
}

}  // namespace host
