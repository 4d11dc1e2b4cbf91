// What the sound engine really mixes, captured through OpenAL Soft's file-writing backend. The backend is
// chosen through the environment before the process's first OpenAL call, so each test runs in a process
// of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/ios/FSSoundEngine.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using fern::FSSoundEngine;

// Timing slack between two wall-clock intervals and the same intervals in the backend's file: a mixing
// period and a loaded machine.
constexpr double kTimeSlack = 0.12;
constexpr float kSilence = 0.01f;
constexpr float kSounding = 0.05f;

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fern_test::inAProcessOfItsOwn()) GTEST_SKIP() << "run in a process of its own";
        capture = folder.file("mixed.wav");
        const std::string config = folder.write("alsoft.conf", "[wave]\nfile = " + capture + "\n");
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
        engine = new FSSoundEngine();
        engine->init();
        start = Clock::now();
        ASSERT_TRUE(std::ifstream(capture).good()) << "the file backend writes its file once started";
        ASSERT_TRUE(engine->functioning());
        const std::vector<std::int16_t> tone = fern_test::tonePcm16(440.0, 0.2, 0.5f);
        ASSERT_TRUE(engine->loadBufferFromData(0, const_cast<std::int16_t*>(tone.data()), AL_FORMAT_MONO16,
                                               static_cast<ALsizei>(tone.size() * 2), 44100));
    }

    void TearDown() override {
        if (engine) engine->release();
    }

    double now() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
    static void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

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
    Clock::time_point start;
};

TEST_F(SoundOutputTest, EffectSoundsWhenPlayedForItsLengthThenSilence) {
    // The file starts when the backend's thread does, so times are taken from a first play.
    wait(0.1);
    const double firstAt = now();
    ASSERT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), fern::FS_SOUND_MUTED);
    wait(0.5);
    const double secondAt = now();
    ASSERT_NE(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), fern::FS_SOUND_MUTED);
    wait(0.5);
    const fern_test::RecordedSound sound = finish();

    double firstBegin = 0, firstEnd = 0, secondBegin = 0, secondEnd = 0;
    ASSERT_TRUE(sound.soundingSpan(kSounding, 0.0, firstBegin, firstEnd));
    EXPECT_LT(sound.peak(0.0, firstBegin - 0.01), kSilence);
    // The first span runs to the end of the second sound: split them at the silence between.
    double t = firstBegin;
    while (t < firstEnd && sound.peak(t, t + 0.02) > kSilence) t += 0.005;
    ASSERT_TRUE(sound.soundingSpan(kSounding, t + 0.02, secondBegin, secondEnd));
    firstEnd = t;

    EXPECT_NEAR(secondBegin - firstBegin, secondAt - firstAt, kTimeSlack);
    EXPECT_NEAR(firstEnd - firstBegin, 0.2, 0.03);
    EXPECT_NEAR(secondEnd - secondBegin, 0.2, 0.03);
    EXPECT_LT(sound.peak(secondEnd + 0.01, secondEnd + 0.3), kSilence);
    EXPECT_NEAR(sound.frequency(secondBegin + 0.02, secondEnd - 0.02), 440.0, 15.0);
}

TEST_F(SoundOutputTest, GainScalesAndPitchRaisesAndShortensTheSound) {
    wait(0.1);
    engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    wait(0.35);
    engine->playSound(0, 0, 1.0f, 0.0f, 0.5f, false);
    wait(0.35);
    engine->playSound(0, 0, 2.0f, 0.0f, 1.0f, false);
    wait(0.35);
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
    wait(0.1);
    const double playedAt = now();
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    wait(0.5);
    const double stoppedAt = now();
    engine->stopSound(source);
    wait(0.4);
    const fern_test::RecordedSound sound = finish();

    double begin = 0, end = 0;
    ASSERT_TRUE(sound.soundingSpan(kSounding, 0.0, begin, end));
    // It looped on past its own 0.2 s until it was stopped, and nothing came after.
    EXPECT_NEAR(end - begin, stoppedAt - playedAt, kTimeSlack);
    EXPECT_GT(end - begin, 0.35);
    EXPECT_LT(sound.peak(end + 0.01, end + 0.3), kSilence);
}

}  // namespace
