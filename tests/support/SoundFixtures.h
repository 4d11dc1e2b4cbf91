#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fern_test {

// How a sound file should store interleaved samples of -1..1.
struct SoundFileFormat {
    int sampleRate = 44100;
    int channels = 1;
    // A libsndfile format, e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
    int format = 0;
};

// A sine tone of `seconds` at `frequency` and `amplitude`, the same in every channel.
std::vector<float> sineTone(double frequency, double seconds, float amplitude, int sampleRate = 44100,
                            int channels = 1);
// Writes the samples as a sound file; false when libsndfile refuses.
bool writeSoundFile(const std::string& path, const std::vector<float>& samples,
                    const SoundFileFormat& layout);
// 16-bit mono PCM of a sine tone, ready for an OpenAL buffer.
std::vector<std::int16_t> tonePcm16(double frequency, double seconds, float amplitude,
                                    int sampleRate = 44100);

// A sound file read back as floats in -1..1.
struct RecordedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    size_t frames() const { return channels ? samples.size() / channels : 0; }
    // The largest magnitude of any channel in [fromSeconds, toSeconds).
    float peak(double fromSeconds, double toSeconds) const;
    // Root mean square over the first channel in [fromSeconds, toSeconds).
    float rms(double fromSeconds, double toSeconds) const;
    // Rising zero crossings per second of the first channel in [fromSeconds, toSeconds).
    double frequency(double fromSeconds, double toSeconds) const;
    // Times of the first and last frame whose magnitude exceeds `threshold` at or after `fromSeconds`; false
    // when none does.
    bool soundingSpan(float threshold, double fromSeconds, double& start, double& end) const;
};
bool readSoundFile(const std::string& path, RecordedSound& out);

// Whether the OpenAL source (of the current context) is playing.
bool sourceIsPlaying(unsigned int source);

// Seconds of sound the device has mixed: the timeline of what it outputs. A mixer starved of CPU falls
// behind the wall clock and then catches up in a burst, so sound is timed by this clock, not the wall's.
double mixedSeconds(ALCdevice* device);
// Waits until the device has mixed `seconds`, calling `meanwhile` (when given) after each look, the last
// one included; false when it has not within `deadlineSeconds` of the wall clock.
bool waitUntilMixed(ALCdevice* device, double seconds, const std::function<void()>& meanwhile = {},
                    double deadlineSeconds = 60);
// Runs `look` with the device's mixer held still, and answers the seconds mixed where it stood: neither the
// clock nor any sound moves meanwhile, so what `look` does and sees (a call that starts a sound, a player's
// poll) happens at that point of the clock. The mixer goes on from there afterwards. A wait for the mixer
// ends wherever its last burst took it, which a starved mixer can take well past the time waited for: a
// test that looks once a sound should still play expects what the clock says when it looked.
double whileMixerHeld(ALCdevice* device, const std::function<void()>& look);
// Runs the main run loop's timers for a few of a player's poll intervals on the wall's clock, which the
// timers go by: a poll looks at the players at least once.
void letAPollLook();
// Runs the main run loop's timers until the device has mixed `seconds`; false when it has not within the
// deadline.
bool runUntilMixed(ALCdevice* device, double seconds);
// Once the device has mixed up to `seconds` (the test fails when it does not), holds its mixer while a poll
// looks at the players; answers where it was held.
double lookOnceMixed(ALCdevice* device, double seconds);

}  // namespace fern_test
