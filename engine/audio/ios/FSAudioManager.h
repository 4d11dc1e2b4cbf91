#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/ios/FSAudioProtocols.h"
#include "audio/ios/FSLongAudioSource.h"
#include "host/app/Application.h"
#include "host/audio/AudioSession.h"
#include "host/app/NotificationCenter.h"

namespace fern {

class FSSoundEngine;

// How the application's sound meets other applications': the session category and whether background music
// may play. Any other value behaves as AMBIENT_IF_OTHER_AUDIO.
enum class FSAudioManagerMode : std::int32_t {
    AMBIENT_NO_MUSIC = 0,
    SOLO_AMBIENT = 1,
    // Ambient without music while another application plays sound when the mode is applied, else solo.
    AMBIENT_IF_OTHER_AUDIO = 2,
    PLAYBACK = 3,
    PLAY_AND_RECORD = 4,
};

// What happens to the long audio channels while the application is not active.
enum class FSResignBehavior : std::int32_t {
    NONE = 0,
    // Stopped on resigning, playing again from where they were on becoming active.
    STOP_AND_RESUME = 1,
    STOP_ALL = 2,
};

// The channels.
constexpr int kASC_Left = 0;
constexpr int kASC_Right = 1;

// Manager states.
constexpr int kAMStateUninitialised = 0;
constexpr int kAMStateInitialising = 1;
constexpr int kAMStateInitialised = 2;

// Posted (no object) once the shared manager exists.
constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

// A member function of a listener, called when background music finishes.
using FSAudioManagerSelector = void (Ref::*)();

// The process's owner of the audio layer: picks the session category from its mode, owns the sound engine
// and two long audio channels (channel 0 is the background music), and carries sound through interruptions,
// a lost OpenAL context and, when asked, the application resigning and becoming active.
class FSAudioManager : public FSAudioInterruptProtocol,
                       public host::AudioSessionDelegate,
                       public FSLongAudioSourceDelegate {
public:
    // The mode for the manager's creation.
    static void configure(FSAudioManagerMode mode);
    // The manager, created on first use in the configured mode (AMBIENT_IF_OTHER_AUDIO when none).
    static FSAudioManager* sharedManager();
    static int sharedManagerState();
    // Creates the manager on a background queue, once.
    static void initAsynchronously(FSAudioManagerMode mode);
    // Releases the shared manager.
    static void end();

    // A second manager while the shared one exists ends the process.
    FSAudioManager();
    ~FSAudioManager() override;
    bool init(FSAudioManagerMode mode);

    void setMode(FSAudioManagerMode mode);
    FSAudioManagerMode mode() const { return _mode; }
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying();
    bool isDeviceMuted();

    // Channel 0 or 1; null for another number.
    FSLongAudioSource* audioSourceForChannel(int channel);
    FSLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    FSSoundEngine* soundEngine() const { return _soundEngine; }
    FSLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    bool isBackgroundMusicPlaying();

    void preloadBackgroundMusic(const std::string& filePath);
    // Plays only while background music may play and the manager is not muted.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void rewindBackgroundMusic();
    void resumeBackgroundMusic();

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    // Not held: the listener must outlive its registration.
    void setBackgroundMusicCompletionListener(Ref* listener, FSAudioManagerSelector selector);
    void setResignBehavior(FSResignBehavior resignBehavior, bool autoHandle);

    void applicationWillResignActive();
    void applicationWillResignActive(const host::Notification& notification);
    void applicationDidBecomeActive();
    void applicationDidBecomeActive(const host::Notification& notification);
    void applicationWillTerminate(const host::Notification& notification);

    // The audio session's interruptions.
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();

    // Channel 0's end of playback.
    void cdAudioSourceDidFinishPlaying(FSLongAudioSource* audioSource) override;

    // How reactivation waits between tries (a real sleep unless a test replaces it).
    void setRetrySleep(std::function<void(double seconds)> sleep) { _retrySleep = std::move(sleep); }

private:
    void observe(const char* name, void (FSAudioManager::*handler)(const host::Notification&));

    FSSoundEngine* _soundEngine = nullptr;
    FSLongAudioSource* _backgroundMusic = nullptr;
    FSLongAudioSource* _audioSourceChannels[2] = {nullptr, nullptr};
    std::string _audioSessionCategory;
    [[maybe_unused]] bool _audioWasPlayingAtStartup = false;
    FSAudioManagerMode _mode = FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO;
    FSAudioManagerSelector backgroundMusicCompletionSelector = nullptr;
    Ref* backgroundMusicCompletionListener = nullptr;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    FSResignBehavior _resignBehavior = FSResignBehavior::NONE;
    std::function<void(double seconds)> _retrySleep;
};

}  // namespace fern
