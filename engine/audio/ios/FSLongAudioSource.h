#pragma once

#include <memory>
#include <string>

#include "audio/ios/FSAudioProtocols.h"
#include "host/audio/AudioPlayer.h"

namespace fern {

class FSLongAudioSource;

// Told of a long audio source's end of playback and of a new file in it.
class FSLongAudioSourceDelegate {
public:
    virtual ~FSLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(FSLongAudioSource* audioSource) {}
    virtual void cdAudioSourceFileDidChange(FSLongAudioSource* audioSource) {}
};

// One channel of long sound (music) over the platform's file audio player. Initial until its first load,
// loaded afterwards; a file the player cannot open leaves it loaded with nothing to play.
class FSLongAudioSource : public FSAudioInterruptProtocol, public host::AudioPlayerDelegate {
public:
    // 0 before the first load, 1 after.
    static constexpr int kLASStateInitial = 0;
    static constexpr int kLASStateLoaded = 1;

    FSLongAudioSource() = default;
    ~FSLongAudioSource() override;
    bool init();

    // Loads the file (resolved in the bundle). The file it already holds is not loaded again: it restarts
    // from the beginning when it was playing and is only rewound when it was not.
    void load(const std::string& filePath);

    // Ignored while not enabled.
    void play();
    void stop();
    void pause();
    // Plays from the beginning.
    void rewind();
    // Ignored while stopped.
    void resume();
    bool isPlaying() const;

    float volume() const { return volume_; }
    // Reaches the player only when loaded and not muted.
    void setVolume(float newVolume);
    // −1 loops until stopped, 0 plays once, n plays n + 1 times.
    long long numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(long long loops);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    // Disabling leaves the source silent and rewound.
    void setEnabled(bool enabledValue) override;

    bool paused() const { return paused_; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool isBackgroundMusic) { backgroundMusic_ = isBackgroundMusic; }
    FSLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(FSLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    host::AudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    int state() const { return state_; }

    // Where the application's resigning left the source (see FSAudioManager).
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

    // The player's calls.
    void audioPlayerDidFinishPlaying(host::AudioPlayer& player, bool successfully) override;
    void audioPlayerBeginInterruption(host::AudioPlayer& player) override;
    void audioPlayerEndInterruption(host::AudioPlayer& player) override;

private:
    // The volume the player should have now: 0 while muted.
    float audibleVolume() const { return mute_ ? 0.0f : volume_; }

    std::unique_ptr<host::AudioPlayer> audioSourcePlayer_;
    std::string audioSourceFilePath_;
    long long numberOfLoops_ = 0;
    float volume_ = 1.0f;
    FSLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0;
    int state_ = kLASStateInitial;
};

}  // namespace fern
