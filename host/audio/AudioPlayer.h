#pragma once

#include <memory>
#include <string>

namespace host {

class AudioPlayer;
class Timer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // Playback reached the end of its last loop (not called for pause or stop).
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
    // The session's interruption paused this player; its end does not restart it.
    virtual void audioPlayerBeginInterruption(AudioPlayer& player) {}
    virtual void audioPlayerEndInterruption(AudioPlayer& player) {}
};

// Plays one sound file, for music and other long sounds: the file is decoded whole (through AudioFile) into
// an OpenAL buffer, played in a context of the players' own on the process's one sound device
// (AudioDevice), apart from any OpenAL context the application makes current. Progress, loops and the end of
// playback are followed from the main run loop while the player plays; delegate calls arrive there.
class AudioPlayer {
public:
    // Null, with the reason in `error`, when the file cannot be decoded, has more than two channels or
    // no sound output can be opened.
    static std::unique_ptr<AudioPlayer> create(const std::string& path, std::string* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // The file is decoded on creation, so there is nothing left to prepare.
    bool prepareToPlay() { return true; }
    // Plays from the current time; already playing, it changes nothing.
    bool play();
    // Pause and stop both keep the current time, so the next play goes on from there.
    void pause();
    void stop();
    bool isPlaying() const { return _playing; }

    double duration() const { return _duration; }
    // Seconds into the sound, within one loop.
    double currentTime() const;
    // Clamped to the sound's length.
    void setCurrentTime(double seconds);
    float volume() const { return _volume; }
    // Clamped to 0..1.
    void setVolume(float volume);
    // −1 loops until stopped, 0 plays once, n plays n + 1 times.
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops);

    AudioPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    const std::string& path() const { return _path; }

    // The audio session's interruptions, for every player (see AudioSession).
    static void beginInterruption();
    static void endInterruption();

private:
    AudioPlayer(std::string path, unsigned int buffer, unsigned int source, double duration);

    void startSource();
    // Follows the source: takes finished plays off its queue, queues the next ones, notices the end.
    void poll();
    // Takes finished plays off the queue; answers how many finished.
    long takeFinishedPlays();
    void queuePlays();
    void stopPolling();

    std::string _path;
    unsigned int _buffer;
    unsigned int _source;
    double _duration;
    float _volume = 1.0f;
    long _numberOfLoops = 0;
    // Plays not yet finished (the current one included) and those of them on the source's queue.
    long _remainingPlays = 1;
    long _queuedPlays = 0;
    double _position = 0;
    bool _playing = false;
    bool _interrupted = false;
    AudioPlayerDelegate* _delegate = nullptr;
    std::shared_ptr<Timer> _pollTimer;
};

}  // namespace host
