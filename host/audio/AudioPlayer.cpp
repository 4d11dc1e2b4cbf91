/*
 * Plays sound files through OpenAL. AudioPlayer::create decodes a whole file into one buffer and
 * gives the player a source on a context that all players share and count their use of. Starting,
 * seeking and changing the loop count go through startSource, which sets the source up anew; a
 * repeating timer then runs poll, which counts finished plays, refills the queue and tells the
 * delegate of the end. The list of players and the count of users have no lock, and the timer runs
 * on the main run loop.
 */
#include "host/audio/AudioPlayer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/audio/AudioDevice.h"
#include "host/audio/AudioFile.h"
#include "host/app/Log.h"
#include "host/app/Timer.h"

namespace host {

namespace {

// Plays queued ahead of the one sounding, so a finite loop count survives a slow run loop.
constexpr long kQueueDepth = 3;
constexpr double kPollInterval = 1.0 / 60.0;
constexpr std::int64_t kDecodeChunkFrames = 65536;

// The players' context on the shared sound device: made by the first player, destroyed with the last.
struct Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int users = 0;
};

Output& output() {
    static Output o;
    return o;
}

// Counts the caller as a user only on success; a failure gives back what was opened, so the next
// player tries from the start. Each success needs one releaseOutput.
bool acquireOutput() {
    Output& o = output();
    if (o.users == 0) {
        o.device = AudioDevice::open();
        if (!o.device) return false;
        o.context = AudioDevice::createContext(o.device);
        if (!o.context) {
            AudioDevice::close(o.device);
            o.device = nullptr;
            return false;
        }
    }
    ++o.users;
    return true;
}

void releaseOutput() {
    Output& o = output();
    if (--o.users > 0) return;
    AudioDevice::destroyContext(o.context);
    AudioDevice::close(o.device);
    o = Output{};
}

// Makes the players' context current for this thread only, leaving the process's current context (the
// application's own) as it is.
class OutputScope {
public:
    // Needs a successful acquireOutput first, as it takes the context from there. Scopes may nest,
    // since each puts back what it found; a null previous context returns the thread to the
    // process's current one.
    OutputScope() : _previous(alcGetThreadContext()) { alcSetThreadContext(output().context); }
    ~OutputScope() { alcSetThreadContext(_previous); }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

private:
    ALCcontext* _previous;
};

std::vector<AudioPlayer*>& players() {
    static std::vector<AudioPlayer*> list;
    return list;
}

bool isLive(const AudioPlayer* player) {
    const auto& list = players();
    return std::find(list.begin(), list.end(), player) != list.end();
}

// The whole file as 16-bit frames; grows as it decodes so a header that overstates the length costs nothing.
bool decodeWhole(AudioFile& file, std::vector<std::int16_t>& samples) {
    const int channels = file.dataFormat().channelsPerFrame;
    // A short read marks the end: 100000 frames come as 65536 and then 34464, and the second
    // resize cuts the unused tail off.
    for (;;) {
        const size_t used = samples.size();
        samples.resize(used + static_cast<size_t>(kDecodeChunkFrames) * channels);
        const std::int64_t read = file.readFrames16(samples.data() + used, kDecodeChunkFrames);
        if (read < 0) return false;
        samples.resize(used + static_cast<size_t>(read) * channels);
        if (read < kDecodeChunkFrames) return true;
    }
}

void fail(std::string* error, std::string reason) {
    log("host: audio player: %s", reason.c_str());
    if (error) *error = std::move(reason);
}

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string* error) {
    std::unique_ptr<AudioFile> file = AudioFile::open(path);
    if (!file) {
        fail(error, "cannot open \"" + path + "\"");
        return nullptr;
    }
    const int channels = file->dataFormat().channelsPerFrame;
    const double rate = file->dataFormat().sampleRate;
    // The rate test is written as a negated range so that a not-a-number rate fails it too. The
    // buffer formats used below cover one and two channels only.
    if (channels < 1 || channels > 2 || !(rate >= 1 && rate <= 192000)) {
        fail(error, "unsupported channel count or rate in \"" + path + "\"");
        return nullptr;
    }
    std::vector<std::int16_t> samples;
    if (!decodeWhole(*file, samples) || samples.empty()) {
        fail(error, "no sound in \"" + path + "\"");
        return nullptr;
    }
    if (!acquireOutput()) {
        fail(error, "no sound output");
        return nullptr;
    }
    OutputScope scope;
    // Clears an error left by earlier calls, which the checks below would take for their own.
    alGetError();
    ALuint buffer = 0;
    ALuint source = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() == AL_NO_ERROR) {
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), static_cast<ALsizei>(rate));
        if (alGetError() == AL_NO_ERROR) alGenSources(1, &source);
    }
    // Reading an error clears it, so a failure seen by the checks above no longer shows here; the
    // source still being 0 tells of it.
    if (alGetError() != AL_NO_ERROR || source == 0) {
        if (buffer) alDeleteBuffers(1, &buffer);
        alGetError();
        releaseOutput();
        fail(error, "sound output refused \"" + path + "\"");
        return nullptr;
    }
    // Taken from the frames decoded, not from the header: 88200 stereo samples are 44100 frames,
    // one second at 44100 Hz.
    const double duration = static_cast<double>(samples.size() / channels) / rate;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(path, buffer, source, duration));
}

AudioPlayer::AudioPlayer(std::string path, unsigned int buffer, unsigned int source, double duration)
    : _path(std::move(path)), _buffer(buffer), _source(source), _duration(duration) {
    players().push_back(this);
}

AudioPlayer::~AudioPlayer() {
    auto& list = players();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The timer's callback holds a bare `this`, so it has to end with the player.
    stopPolling();
    {
        OutputScope scope;
        alSourceStop(_source);
        // OpenAL does not delete a buffer that a source still uses, so it is detached first. The
        // output is released after all this, as these calls need its context.
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        alDeleteBuffers(1, &_buffer);
        alGetError();
    }
    releaseOutput();
}

bool AudioPlayer::play() {
    if (_playing) return true;
    // _remainingPlays counts the unfinished plays, the one sounding included. A paused player
    // still has some and resumes at _position; one with none left starts over, with two loops
    // making three plays.
    if (_numberOfLoops >= 0 && _remainingPlays <= 0) {
        _remainingPlays = _numberOfLoops + 1;
        _position = 0;
    }
    _playing = true;
    startSource();
    if (!_pollTimer) {
        _pollTimer = Timer::scheduled(kPollInterval, true, [this](Timer&) { poll(); });
    }
    return true;
}

void AudioPlayer::pause() {
    if (!_playing) return;
    // Both reads come before the source stops: stopping resets its offset and marks every queued
    // buffer as processed, which would count plays never heard as finished.
    _position = currentTime();
    takeFinishedPlays();
    {
        OutputScope scope;
        alSourceStop(_source);
    }
    _playing = false;
    stopPolling();
}

void AudioPlayer::stop() {
    pause();
}

double AudioPlayer::currentTime() const {
    if (!_playing) return _position;
    OutputScope scope;
    ALfloat offset = 0;
    alGetSourcef(_source, AL_SEC_OFFSET, &offset);
    // The offset runs over the whole queue, finished buffers included: 5 s into plays of 2 s each
    // is 1 s into the third.
    return _duration > 0 ? std::fmod(static_cast<double>(offset), _duration) : 0.0;
}

void AudioPlayer::setCurrentTime(double seconds) {
    _position = std::clamp(std::isnan(seconds) ? 0.0 : seconds, 0.0, _duration);
    if (_playing) startSource();
}

void AudioPlayer::setVolume(float volume) {
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    OutputScope scope;
    alSourcef(_source, AL_GAIN, _volume);
}

void AudioPlayer::setNumberOfLoops(long loops) {
    _numberOfLoops = loops < 0 ? -1 : loops;
    // Counts from the play now sounding, so one loop set midway gives the rest of this play and
    // one more. Endless looping leaves 0 here, and the count is not used.
    _remainingPlays = _numberOfLoops + 1;
    if (_playing) {
        _position = currentTime();
        startSource();
    }
}

void AudioPlayer::startSource() {
    OutputScope scope;
    alSourceStop(_source);
    // Empties the queue, which OpenAL allows only on a stopped source.
    alSourcei(_source, AL_BUFFER, 0);
    _queuedPlays = 0;
    if (_numberOfLoops < 0) {
        alSourcei(_source, AL_BUFFER, static_cast<ALint>(_buffer));
        alSourcei(_source, AL_LOOPING, AL_TRUE);
    } else {
        // Looping would repeat the queue as a whole and its buffers would never count as
        // processed.
        alSourcei(_source, AL_LOOPING, AL_FALSE);
        queuePlays();
    }
    alSourcef(_source, AL_GAIN, _volume);
    alSourcef(_source, AL_SEC_OFFSET, static_cast<ALfloat>(_position));
    alSourcePlay(_source);
    alGetError();
}

void AudioPlayer::queuePlays() {
    // The caller must have an OutputScope open. With five plays left three are queued; when one
    // finishes, four are left with two queued, and one more is added.
    while (_queuedPlays < std::min(_remainingPlays, kQueueDepth)) {
        alSourceQueueBuffers(_source, 1, &_buffer);
        ++_queuedPlays;
    }
}

long AudioPlayer::takeFinishedPlays() {
    if (_numberOfLoops < 0) return 0;
    OutputScope scope;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint done = 0;
        alSourceUnqueueBuffers(_source, 1, &done);
    }
    _queuedPlays -= processed;
    _remainingPlays -= processed;
    alGetError();
    return processed;
}

void AudioPlayer::poll() {
    if (!_playing || _numberOfLoops < 0) return;
    // Finished plays are taken off first, as that makes the room queuePlays fills.
    takeFinishedPlays();
    ALint state = AL_STOPPED;
    {
        OutputScope scope;
        queuePlays();
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        // The run loop fell behind the queue: carry on with the plays that are left.
        if (state != AL_PLAYING && _remainingPlays > 0) alSourcePlay(_source);
        alGetError();
    }
    if (state == AL_PLAYING || _remainingPlays > 0) return;
    _playing = false;
    _position = 0;
    _remainingPlays = _numberOfLoops + 1;
    stopPolling();
    // Last: the delegate may let go of this player.
    if (_delegate) _delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::stopPolling() {
    if (!_pollTimer) return;
    _pollTimer->invalidate();
    _pollTimer.reset();
}

void AudioPlayer::beginInterruption() {
    // Delegates may create or destroy players, which changes the list, so a copy is walked and
    // each pointer is looked up in the live list before it is used.
    const std::vector<AudioPlayer*> snapshot = players();
    for (AudioPlayer* player : snapshot) {
        if (!isLive(player) || !player->_playing) continue;
        player->pause();
        player->_interrupted = true;
        if (player->_delegate) player->_delegate->audioPlayerBeginInterruption(*player);
    }
}

void AudioPlayer::endInterruption() {
    const std::vector<AudioPlayer*> snapshot = players();
    for (AudioPlayer* player : snapshot) {
        // Only players that were sounding when the interruption began are marked. Nothing resumes
        // here; that is left to the delegate.
        if (!isLive(player) || !player->_interrupted) continue;
        player->_interrupted = false;
        if (player->_delegate) player->_delegate->audioPlayerEndInterruption(*player);
    }
}

}  // namespace host
