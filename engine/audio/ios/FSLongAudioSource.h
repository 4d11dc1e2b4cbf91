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

    float volume() const { return _volume; }
    // Reaches the player only when loaded and not muted.
    void setVolume(float newVolume);
    // −1 loops until stopped, 0 plays once, n plays n + 1 times.
    long long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long long loops);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    // Disabling leaves the source silent and rewound.
    void setEnabled(bool enabledValue) override;

    bool paused() const { return _paused; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool isBackgroundMusic) { _backgroundMusic = isBackgroundMusic; }
    FSLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(FSLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    host::AudioPlayer* audioSourcePlayer() const { return _audioSourcePlayer.get(); }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }
    int state() const { return _state; }

    // Where the application's resigning left the source (see FSAudioManager).
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    double systemPauseLocation() const { return _systemPauseLocation; }
    void setSystemPauseLocation(double seconds) { _systemPauseLocation = seconds; }

    // The player's calls.
    void audioPlayerDidFinishPlaying(host::AudioPlayer& player, bool successfully) override;
    void audioPlayerBeginInterruption(host::AudioPlayer& player) override;
    void audioPlayerEndInterruption(host::AudioPlayer& player) override;

private:
    // The volume the player should have now: 0 while muted.
    float audibleVolume() const { return mute_ ? 0.0f : _volume; }

    std::unique_ptr<host::AudioPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    long long _numberOfLoops = 0;
    float _volume = 1.0f;
    FSLongAudioSourceDelegate* _delegate = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0;
    int _state = kLASStateInitial;
};

}  // namespace fern
