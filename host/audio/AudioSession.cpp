/*
 * Holds the state of the process's one audio session and fans interruptions out to the players,
 * the listener, the delegate and the notification observers. Category and activation requests are
 * logged before they take effect, so a refused activation is in the log too. The listener and the
 * delegate are optional and are skipped while null.
 */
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
    _callLog.push_back("category " + category);
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active, int* errorCode) {
    _callLog.push_back(active ? "active 1" : "active 0");
    // Each refused request uses up one failure and leaves the active state as it was: after
    // failActivations(2), two calls return false and the third sets the state.
    if (_failingActivations > 0) {
        --_failingActivations;
        if (errorCode) *errorCode = kActivationRefused;
        return false;
    }
    _active = active;
    if (errorCode) *errorCode = 0;
    return true;
}

void AudioSession::initialize(InterruptionListener listener, void* userData) {
    _listener = listener;
    _listenerData = userData;
}

void AudioSession::beginInterruption() {
    // The players go first, so they are already paused when the listener and the delegate run.
    // endInterruption calls these three in reverse order, but both post the notification last.
    AudioPlayer::beginInterruption();
    if (_listener) _listener(_listenerData, kAudioSessionBeginInterruption);
    if (_delegate) _delegate->beginInterruption();
    NotificationCenter::defaultCenter().post(
        kAudioSessionInterruptionNotification, this,
        {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionTypeBegan}});
}

void AudioSession::endInterruption() {
    if (_delegate) _delegate->endInterruption();
    if (_listener) _listener(_listenerData, kAudioSessionEndInterruption);
    AudioPlayer::endInterruption();
    NotificationCenter::defaultCenter().post(
        kAudioSessionInterruptionNotification, this,
        {{kAudioSessionInterruptionTypeKey, kAudioSessionInterruptionTypeEnded}});
}

// Assigning a fresh session resets the object in place: references to it stay valid, while the
// delegate, the listener, pending failures and the log are dropped.
const LaunchStepRegistration AudioSession::s_launchStep(LaunchStep::AUDIO_SESSION,
                                                        [] { sharedInstance() = AudioSession(); });

}  // namespace host
