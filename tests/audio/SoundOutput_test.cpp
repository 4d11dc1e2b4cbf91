// What the sound engine really mixes, captured through OpenAL Soft's file-writing backend. The backend is
// chosen through the environment before the process's first OpenAL call, so each test runs in a process
// of its own. Times are taken on the mixer's own clock, the file's timeline: a mixer starved of CPU falls
// behind the wall clock and catches up later, and the file shows its timeline, not the wall's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio/ios/FSSoundEngine.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using fern::FSSoundEngine;

// Slack between intervals on the mixer's clock and the same intervals found in its file: calls take effect
// between two mixes, so what is left is finding a burst's edges in the file.
constexpr double kTimeSlack = 0.01;
constexpr float kSilence = 0.01f;
constexpr float kSounding = 0.05f;

// The mixer's clock read just before and just after a call: what the call starts or stops reaches the mix
// in between.
struct Moment {
    double from = 0;
    double to = 0;
};

// The time between two calls, as far as the mixer's clock tells it, holds the time found in the file.
void expectBetween(double found, const Moment& first, const Moment& second) {
    EXPECT_GE(found, second.from - first.to - kTimeSlack);
    EXPECT_LE(found, second.to - first.from + kTimeSlack);
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fern_test::inAProcessOfItsOwn()) {
            // The body ran in a process of its own. A failure there is a failure here already, and it must
            // stop this body too: a skip after a failure does not.
            if (HasFailure()) GTEST_FAIL() << "failed in a process of its own";
            GTEST_SKIP() << "run in a process of its own";
        }
        capture = folder.file("mixed.wav");
        const std::string config = folder.write("alsoft.conf", "[wave]\nfile = " + capture + "\n");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
        engine = new FSSoundEngine();
        engine->init();
        ASSERT_TRUE(std::ifstream(capture).good()) << "the file backend writes its file once started";
        ASSERT_TRUE(engine->functioning());
        device = alcGetContextsDevice(engine->openALContext());
        ASSERT_NE(device, nullptr);
        const std::vector<std::int16_t> tone = fern_test::tonePcm16(440.0, 0.2, 0.5f);
        ASSERT_TRUE(engine->loadBufferFromData(0, const_cast<std::int16_t*>(tone.data()), AL_FORMAT_MONO16,
                                               static_cast<ALsizei>(tone.size() * 2), 44100));
    }

    void TearDown() override {
        if (engine) engine->release();
    }

    double mixed() const { return fern_test::mixedSeconds(device); }
    // Lets the mixer mix up to `seconds` on its clock, however long that takes on the wall's.
    bool mixUntil(double seconds) const { return fern_test::waitUntilMixed(device, seconds); }
    template <typename Call>
    Moment around(Call call) const {
        Moment moment;
        moment.from = mixed();
        call();
        moment.to = mixed();
        return moment;
    }

    // Closes the device, which completes the file, and reads it back.
    fern_test::RecordedSound finish() {
        engine->release();
        engine = nullptr;
        fern_test::RecordedSound sound;
        EXPECT_TRUE(fern_test::readSoundFile(capture, sound));
        return sound;
    }

    fern_test::TemporaryFolder folder;
    std::string capture;
    FSSoundEngine* engine = nullptr;
    ALCdevice* device = nullptr;
};

TEST_F(SoundOutputTest, EffectSoundsWhenPlayedForItsLengthThenSilence) {
    // The file starts when the backend's thread does, so times are taken from a first play.
    ASSERT_TRUE(mixUntil(mixed() + 0.1));
    ALuint first = 0, second = 0;
    const Moment firstAt = around([&] { first = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false); });
    ASSERT_NE(first, fern::FS_SOUND_MUTED);
    ASSERT_TRUE(mixUntil(firstAt.to + 0.5));
    const Moment secondAt = around([&] { second = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false); });
    ASSERT_NE(second, fern::FS_SOUND_MUTED);
    ASSERT_TRUE(mixUntil(secondAt.to + 0.5));
    const fern_test::RecordedSound sound = finish();

    double firstBegin = 0, firstEnd = 0, secondBegin = 0, secondEnd = 0;
    ASSERT_TRUE(sound.soundingSpan(kSounding, 0.0, firstBegin, firstEnd));
    EXPECT_LT(sound.peak(0.0, firstBegin - 0.01), kSilence);
    // The first span runs to the end of the second sound: split them at the silence between.
    double t = firstBegin;
    while (t < firstEnd && sound.peak(t, t + 0.02) > kSilence) t += 0.005;
    ASSERT_TRUE(sound.soundingSpan(kSounding, t + 0.02, secondBegin, secondEnd));
    firstEnd = t;

    expectBetween(secondBegin - firstBegin, firstAt, secondAt);
    EXPECT_NEAR(firstEnd - firstBegin, 0.2, 0.03);
    EXPECT_NEAR(secondEnd - secondBegin, 0.2, 0.03);
    EXPECT_LT(sound.peak(secondEnd + 0.01, secondEnd + 0.3), kSilence);
    EXPECT_NEAR(sound.frequency(secondBegin + 0.02, secondEnd - 0.02), 440.0, 15.0);
}

TEST_F(SoundOutputTest, GainScalesAndPitchRaisesAndShortensTheSound) {
    ASSERT_TRUE(mixUntil(mixed() + 0.1));
    const Moment full = around([&] { engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false); });
    ASSERT_TRUE(mixUntil(full.to + 0.35));
    const Moment half = around([&] { engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, false); });
    ASSERT_TRUE(mixUntil(half.to + 0.35));
    const Moment high = around([&] { engine->playSound(0, 0, 2.0f, 0.0f, 1.0f, false); });
    ASSERT_TRUE(mixUntil(high.to + 0.35));
    const fern_test::RecordedSound sound = finish();

    double fullBegin = 0, fullEnd = 0, halfBegin = 0, halfEnd = 0, highBegin = 0, highEnd = 0;
    // Each burst ends before the next starts: find each after the previous one's silence.
    double cursor = 0;
    auto burst = [&](double& b, double& e) {
        double spanStart = 0, spanEnd = 0;
        if (!sound.soundingSpan(kSounding * 0.4f, cursor, spanStart, spanEnd)) return false;
        // The span runs to the last sounding frame of the file; cut it at the first silent gap.
        double t = spanStart;
        while (t < spanEnd && sound.peak(t, t + 0.02) > kSilence) t += 0.005;
        b = spanStart;
        e = t;
        cursor = t + 0.02;
        return true;
    };
    ASSERT_TRUE(burst(fullBegin, fullEnd));
    ASSERT_TRUE(burst(halfBegin, halfEnd));
    ASSERT_TRUE(burst(highBegin, highEnd));

    const float fullLevel = sound.rms(fullBegin + 0.03, fullEnd - 0.03);
    const float halfLevel = sound.rms(halfBegin + 0.03, halfEnd - 0.03);
    EXPECT_NEAR(halfLevel / fullLevel, 0.5f, 0.05f);
    EXPECT_NEAR(sound.frequency(fullBegin + 0.03, fullEnd - 0.03), 440.0, 15.0);
    EXPECT_NEAR(sound.frequency(highBegin + 0.02, highEnd - 0.02), 880.0, 25.0);
    EXPECT_NEAR(fullEnd - fullBegin, 0.2, 0.03);
    EXPECT_NEAR(highEnd - highBegin, 0.1, 0.03);
}

TEST_F(SoundOutputTest, StoppingALoopingEffectSilencesIt) {
    ASSERT_TRUE(mixUntil(mixed() + 0.1));
    ALuint source = 0;
    const Moment playedAt = around([&] { source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true); });
    ASSERT_NE(source, fern::FS_SOUND_MUTED);
    ASSERT_TRUE(mixUntil(playedAt.to + 0.5));
    const Moment stoppedAt = around([&] { engine->stopSound(source); });
    ASSERT_TRUE(mixUntil(stoppedAt.to + 0.4));
    const fern_test::RecordedSound sound = finish();

    double begin = 0, end = 0;
    ASSERT_TRUE(sound.soundingSpan(kSounding, 0.0, begin, end));
    // It looped on past its own 0.2 s until it was stopped, and nothing came after.
    expectBetween(end - begin, playedAt, stoppedAt);
    EXPECT_GT(end - begin, 0.35);
    EXPECT_LT(sound.peak(end + 0.01, end + 0.3), kSilence);
}

}  // namespace
