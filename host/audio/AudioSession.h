#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"

namespace host {

// Session categories: how the application's sound mixes with other applications'.
constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Posted by the shared session (as the object) when an interruption begins or ends; the user information
// holds the interruption type (a std::uint32_t) under kAudioSessionInterruptionTypeKey.
constexpr const char* kAudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
constexpr const char* kAudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
constexpr std::uint32_t kAudioSessionInterruptionTypeBegan = 1;
constexpr std::uint32_t kAudioSessionInterruptionTypeEnded = 0;

// The interruption states the function-style listener receives.
constexpr std::uint32_t kAudioSessionBeginInterruption = 1;
constexpr std::uint32_t kAudioSessionEndInterruption = 0;

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
};

// The application's audio session. There is no other application on this machine: every category is
// accepted, other audio plays only when a test says so, and the route is the speaker. Interruptions (a
// phone call on the phone) are begun and ended by tests. Each category and activation request is logged
// as "category NAME" or "active 1"/"active 0".
class AudioSession {
public:
    using InterruptionListener = void (*)(void* userData, std::uint32_t interruptionState);

    static AudioSession& sharedInstance();

    void setDelegate(AudioSessionDelegate* delegate) { _delegate = delegate; }
    AudioSessionDelegate* delegate() const { return _delegate; }

    bool setCategory(const std::string& category);
    const std::string& category() const { return _category; }
    // False with a non-zero `errorCode` while activations are made to fail.
    bool setActive(bool active, int* errorCode = nullptr);
    bool isActive() const { return _active; }

    // The "other audio is playing" property: non-zero when another application plays sound.
    std::uint32_t otherAudioIsPlaying() const { return _otherAudioPlaying ? 1 : 0; }
    // The current output route's name; empty when there is none.
    const std::string& audioRoute() const { return _route; }

    // The function-style session service: one listener told of interruptions with its user data.
    void initialize(InterruptionListener listener, void* userData);

    // Interruptions. Beginning pauses every playing audio player and tells the players, the listener and the
    // delegate, and posts the interruption notification; ending tells the delegate, the listener, the
    // interrupted players and posts again.
    void beginInterruption();
    void endInterruption();

    // Settings and records for tests.
    void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
    void setAudioRoute(std::string route) { _route = std::move(route); }
    // The next `count` activation requests (either way) fail.
    void failActivations(int count) { _failingActivations = count; }
    const std::vector<std::string>& callLog() const { return _callLog; }

private:
    // Back to the session of a new process.
    static const LaunchStepRegistration s_launchStep;

    AudioSession() = default;

    AudioSessionDelegate* _delegate = nullptr;
    std::string _category = kAudioSessionCategorySoloAmbient;
    bool _active = false;
    bool _otherAudioPlaying = false;
    std::string _route = "Speaker";
    int _failingActivations = 0;
    InterruptionListener _listener = nullptr;
    void* _listenerData = nullptr;
    std::vector<std::string> _callLog;
};

}  // namespace host
