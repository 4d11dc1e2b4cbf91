/*
 * Makes test tones, reads recordings back for measuring, and times checks by the clock of the
 * device's mixer. Peak, RMS, frequency and sounding span turn seconds into frames through frameAt
 * and index the interleaved samples from there. The timing helpers build on each other:
 * waitUntilMixed polls the mixer's clock, runUntilMixed adds the run loop's timers to it, and
 * lookOnceMixed then holds the mixer while those timers run a little longer.
 */
#include "support/SoundFixtures.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/app/RunLoop.h"

namespace fern_test {

namespace {

// Clamps to the recording: a negative time gives frame 0 and a time past the end gives frames(),
// so ranges may overrun it. At 44100 Hz, 0.5 s is frame 22050.
size_t frameAt(const RecordedSound& sound, double seconds) {
    const double frame = std::max(0.0, seconds) * sound.sampleRate;
    return std::min(sound.frames(), static_cast<size_t>(frame));
}

}  // namespace

std::vector<float> sineTone(double frequency, double seconds, float amplitude, int sampleRate, int channels) {
    const auto frames = static_cast<size_t>(seconds * sampleRate);
    std::vector<float> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / sampleRate));
        for (int c = 0; c < channels; ++c) samples[i * channels + c] = value;
    }
    return samples;
}

bool writeSoundFile(const std::string& path, const std::vector<float>& samples,
                    const SoundFileFormat& layout) {
    SF_INFO info{};
    info.samplerate = layout.sampleRate;
    info.channels = layout.channels;
    info.format = layout.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / layout.channels);
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The close comes first in the condition, so the file is closed after a short write too.
    return sf_close(file) == 0 && written;
}

std::vector<std::int16_t> tonePcm16(double frequency, double seconds, float amplitude, int sampleRate) {
    const std::vector<float> tone = sineTone(frequency, seconds, amplitude, sampleRate, 1);
    std::vector<std::int16_t> pcm(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(tone[i] * 32767.0f));
    return pcm;
}

bool readSoundFile(const std::string& path, RecordedSound& out) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(static_cast<size_t>(info.frames) * info.channels, 0.0f);
    const sf_count_t read = sf_readf_float(file, out.samples.data(), info.frames);
    // Keeps only the frames really read, which can be fewer than the header announced.
    out.samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0)) * info.channels);
    sf_close(file);
    return true;
}

float RecordedSound::peak(double fromSeconds, double toSeconds) const {
    float result = 0;
    for (size_t i = frameAt(*this, fromSeconds) * channels; i < frameAt(*this, toSeconds) * channels; ++i) {
        result = std::max(result, std::fabs(samples[i]));
    }
    return result;
}

float RecordedSound::rms(double fromSeconds, double toSeconds) const {
    const size_t from = frameAt(*this, fromSeconds);
    const size_t to = frameAt(*this, toSeconds);
    if (to <= from) return 0;
    double sum = 0;
    for (size_t f = from; f < to; ++f) sum += double(samples[f * channels]) * samples[f * channels];
    return static_cast<float>(std::sqrt(sum / double(to - from)));
}

double RecordedSound::frequency(double fromSeconds, double toSeconds) const {
    const size_t from = frameAt(*this, fromSeconds);
    const size_t to = frameAt(*this, toSeconds);
    if (to <= from + 1) return 0;
    int crossings = 0;
    for (size_t f = from + 1; f < to; ++f) {
        if (samples[(f - 1) * channels] < 0 && samples[f * channels] >= 0) ++crossings;
    }
    // 220 crossings in 0.5 s give 440 Hz. One crossing more or less shifts that by 2 Hz, so a
    // longer range measures more finely.
    return crossings / (double(to - from) / sampleRate);
}

// One channel above the threshold makes a frame count. The start is set once and the end moves on
// with each such frame; when there is none, neither is written.
bool RecordedSound::soundingSpan(float threshold, double fromSeconds, double& start, double& end) const {
    bool found = false;
    for (size_t f = frameAt(*this, fromSeconds); f < frames(); ++f) {
        for (int c = 0; c < channels; ++c) {
            if (std::fabs(samples[f * channels + c]) <= threshold) continue;
            if (!found) start = double(f) / sampleRate;
            end = double(f) / sampleRate;
            found = true;
            break;
        }
    }
    return found;
}

bool sourceIsPlaying(unsigned int source) {
    // Starts as stopped so that a failed query, which leaves the variable alone, reads as not
    // playing.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

double mixedSeconds(ALCdevice* device) {
    ALCint64SOFT nanoseconds = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return static_cast<double>(nanoseconds) * 1e-9;
}

bool waitUntilMixed(ALCdevice* device, double seconds, const std::function<void()>& meanwhile,
                    double deadlineSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
    for (;;) {
        // Read before the callback, so that one more call still follows the moment the time was
        // reached. The deadline is checked after both, so even a deadline of 0 gets one look.
        const bool mixed = mixedSeconds(device) >= seconds;
        if (meanwhile) meanwhile();
        if (mixed) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The clock is read after the pause and before look runs, so the answer is the point look saw. A
// look that waits for this clock to advance would wait in vain.
double whileMixerHeld(ALCdevice* device, const std::function<void()>& look) {
    alcDevicePauseSOFT(device);
    const double heldAt = mixedSeconds(device);
    look();
    alcDeviceResumeSOFT(device);
    return heldAt;
}

void letAPollLook() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        host::RunLoop::main().fireTimers();
    }
}

bool runUntilMixed(ALCdevice* device, double seconds) {
    return waitUntilMixed(device, seconds, [] { host::RunLoop::main().fireTimers(); });
}

double lookOnceMixed(ALCdevice* device, double seconds) {
    // An expectation, not an assertion: after a timeout the mixer is still held and polled, and
    // the caller still gets a time.
    EXPECT_TRUE(runUntilMixed(device, seconds)) << "mixed " << mixedSeconds(device) << " s of " << seconds;
    return whileMixerHeld(device, letAPollLook);
}

}  // namespace fern_test
