#include <gtest/gtest.h>

#include <sndfile.h>

#include <any>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "host/audio/AudioDevice.h"
#include "host/audio/AudioFile.h"
#include "host/audio/AudioPlayer.h"
#include "host/audio/AudioSession.h"
#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

// A place goes into a source's offset and comes back out of it rounded to its samples, through a float.
constexpr double kOffsetSlack = 0.001;

class PlayerDelegate : public host::AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(host::AudioPlayer&, bool successfully) override {
        finished += successfully;
    }
    void audioPlayerBeginInterruption(host::AudioPlayer&) override { ++begun; }
    void audioPlayerEndInterruption(host::AudioPlayer&) override { ++ended; }
    int finished = 0;
    int begun = 0;
    int ended = 0;
};

TEST(AudioFile, StoredBytesAndTheirFormat) {
    fern_test::TemporaryFolder folder;
    const std::vector<float> tone = fern_test::sineTone(300, 0.01, 0.5f, 8000, 2);
    ASSERT_TRUE(
        fern_test::writeSoundFile(folder.file("le.wav"), tone, {8000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("be.aiff"), tone,
                                          {8000, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16}));
    ASSERT_TRUE(
        fern_test::writeSoundFile(folder.file("ogg.ogg"), tone, {8000, 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS}));

    auto le = host::AudioFile::open(folder.file("le.wav"));
    ASSERT_TRUE(le);
    EXPECT_TRUE(le->dataFormat().isLinearPCM);
    EXPECT_FALSE(le->dataFormat().isBigEndian);
    EXPECT_EQ(le->dataFormat().bitsPerChannel, 16);
    EXPECT_EQ(le->dataFormat().channelsPerFrame, 2);
    EXPECT_EQ(le->dataFormat().sampleRate, 8000);
    EXPECT_EQ(le->audioDataByteCount(), tone.size() * 2);
    std::vector<std::int16_t> raw(tone.size());
    EXPECT_EQ(le->readBytes(raw.data(), raw.size() * 2), static_cast<std::int64_t>(raw.size() * 2));

    auto be = host::AudioFile::open(folder.file("be.aiff"));
    ASSERT_TRUE(be);
    EXPECT_TRUE(be->dataFormat().isBigEndian);
    std::vector<std::int16_t> decoded(tone.size());
    EXPECT_EQ(be->readFrames16(decoded.data(), be->lengthInFrames()), be->lengthInFrames());
    // The big-endian file decodes to the same samples the little-endian one stores.
    EXPECT_EQ(std::memcmp(decoded.data(), raw.data(), raw.size() * 2), 0);

    auto ogg = host::AudioFile::open(folder.file("ogg.ogg"));
    ASSERT_TRUE(ogg);
    EXPECT_FALSE(ogg->dataFormat().isLinearPCM);
    EXPECT_EQ(ogg->audioDataByteCount(), 0u);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::AudioFile::open(folder.file("nothing.wav")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing.wav"), std::string::npos);
}

// Players' sound is timed by the mixer's clock, which a starved mixer lets fall behind the wall's; the run
// loop's timers go by the wall's.
class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<float> tone = fern_test::sineTone(300, 0.2, 0.3f, 22050, 1);
        ASSERT_TRUE(fern_test::writeSoundFile(folder.file("short.wav"), tone,
                                              {22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
        player = host::AudioPlayer::create(folder.file("short.wav"));
        ASSERT_TRUE(player);
        player->setDelegate(&delegate);
        // The device the player plays on, held for its clock.
        device = host::AudioDevice::open();
        ASSERT_NE(device, nullptr);
    }

    void TearDown() override { host::AudioDevice::close(device); }

    double mixed() const { return fern_test::mixedSeconds(device); }
    // Runs the run loop until the mixer has mixed up to `seconds` on its clock.
    bool pumpUntilMixed(double seconds) const { return fern_test::runUntilMixed(device, seconds); }
    // Plays from where the mixer is held, and answers that point of its clock.
    double playHeld() const {
        return fern_test::whileMixerHeld(device, [this] { player->play(); });
    }
    // Once the mixer has mixed up to `seconds`, holds it while a poll looks at the player; answers where it
    // was held.
    double lookOnceMixed(double seconds) const { return fern_test::lookOnceMixed(device, seconds); }

    fern_test::TemporaryFolder folder;
    std::unique_ptr<host::AudioPlayer> player;
    PlayerDelegate delegate;
    ALCdevice* device = nullptr;
};

TEST_F(AudioPlayerTest, PlaysOnceThenReportsTheEndFromTheRunLoop) {
    EXPECT_NEAR(player->duration(), 0.2, 0.001);
    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_TRUE(player->play());
    const double playedAt = mixed();
    EXPECT_TRUE(player->isPlaying());
    // The sound's time has passed on both clocks: its end is mixed, and the poll is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    ASSERT_TRUE(fern_test::waitUntilMixed(device, playedAt + 0.35));
    EXPECT_EQ(delegate.finished, 0);
    host::RunLoop::main().fireTimers();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_EQ(player->currentTime(), 0.0);
}

TEST_F(AudioPlayerTest, LoopCountsPlayTheSoundThatManyMoreTimes) {
    player->setNumberOfLoops(2);
    // Three plays of 0.2 s: under way in the third (unless the mixer leapt past its end before the look),
    // over in what would be a fourth.
    const double start = playHeld();
    const double inThird = lookOnceMixed(start + 0.5);
    EXPECT_EQ(player->isPlaying(), inThird < start + 0.6) << "looked " << inThird - start << " s in";
    const double inFourth = lookOnceMixed(start + 0.7);
    EXPECT_FALSE(player->isPlaying()) << "looked " << inFourth - start << " s in";
    EXPECT_EQ(delegate.finished, 1);

    player->setNumberOfLoops(-7);
    EXPECT_EQ(player->numberOfLoops(), -1);
    player->play();
    ASSERT_TRUE(pumpUntilMixed(mixed() + 0.5));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->currentTime(), 0.2);
}

TEST_F(AudioPlayerTest, PauseAndStopKeepThePlaceAndSettingsAreClamped) {
    player->setNumberOfLoops(-1);
    const double start = playHeld();
    ASSERT_TRUE(pumpUntilMixed(start + 0.1));
    const double pausedAt = fern_test::whileMixerHeld(device, [this] { player->pause(); });
    // Paused where the mixer stood, round the loop.
    const double place = player->currentTime();
    EXPECT_NEAR(std::remainder(place - (pausedAt - start), player->duration()), 0.0, kOffsetSlack);
    ASSERT_TRUE(pumpUntilMixed(mixed() + 0.1));
    EXPECT_EQ(player->currentTime(), place);
    const double resumedAt = mixed();
    player->play();
    player->stop();
    const double stoppedAt = mixed();
    EXPECT_FALSE(player->isPlaying());
    // Stop keeps the place: where it paused, moved on (round the loop) by no more than was mixed between
    // the two calls, which a busy machine's mixer can make more than an idle one's.
    const double movedOn = std::remainder(player->currentTime() - place, player->duration());
    EXPECT_GE(movedOn, -kOffsetSlack);
    EXPECT_LE(movedOn, stoppedAt - resumedAt + kOffsetSlack);

    player->setCurrentTime(5.0);
    EXPECT_NEAR(player->currentTime(), 0.2, 1e-9);
    player->setCurrentTime(-1.0);
    EXPECT_EQ(player->currentTime(), 0.0);
    player->setVolume(1.7f);
    EXPECT_EQ(player->volume(), 1.0f);
    player->setVolume(-0.5f);
    EXPECT_EQ(player->volume(), 0.0f);
}

TEST_F(AudioPlayerTest, AnInterruptionPausesPlayingPlayersAndTellsThemWhenItEnds) {
    auto idle = host::AudioPlayer::create(folder.file("short.wav"));
    PlayerDelegate idleDelegate;
    idle->setDelegate(&idleDelegate);
    player->setNumberOfLoops(-1);
    player->play();

    int notified = 0;
    long long lastType = -1;
    host::NotificationCenter::defaultCenter().addObserver(
        &notified, host::kAudioSessionInterruptionNotification,
        [&](const host::Notification& n) {
            ++notified;
            lastType = std::any_cast<std::uint32_t>(n.userInfo.at(host::kAudioSessionInterruptionTypeKey));
        },
        &host::AudioSession::sharedInstance());
    host::AudioSession::sharedInstance().beginInterruption();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(delegate.begun, 1);
    EXPECT_EQ(idleDelegate.begun, 0);
    EXPECT_EQ(lastType, 1);
    host::AudioSession::sharedInstance().endInterruption();
    EXPECT_EQ(delegate.ended, 1);
    EXPECT_EQ(idleDelegate.ended, 0);
    EXPECT_EQ(lastType, 0);
    EXPECT_EQ(notified, 2);
    // Restarting is the delegate's choice.
    EXPECT_FALSE(player->isPlaying());
    host::NotificationCenter::defaultCenter().removeObserver(&notified);
}

TEST(AudioPlayer, FilesItCannotPlayGiveAReason) {
    fern_test::TemporaryFolder folder;
    const std::vector<float> tone = fern_test::sineTone(300, 0.05, 0.3f, 22050, 4);
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("four.wav"), tone,
                                          {22050, 4, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    folder.write("junk.mp3", "ID3junkjunkjunk");
    for (const char* name : {"four.wav", "junk.mp3", "missing.wav"}) {
        std::string error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host::AudioPlayer::create(folder.file(name), &error)) << name;
        testing::internal::GetCapturedStderr();
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST(AudioSession, RecordsRequestsAndFailsActivationsOnRequest) {
    host::AudioSession& session = host::AudioSession::sharedInstance();
    EXPECT_EQ(session.otherAudioIsPlaying(), 0u);
    EXPECT_FALSE(session.audioRoute().empty());
    EXPECT_TRUE(session.setCategory(host::kAudioSessionCategoryPlayback));
    session.failActivations(1);
    int error = 0;
    EXPECT_FALSE(session.setActive(true, &error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.setActive(true, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(session.callLog(),
              (std::vector<std::string>{std::string("category ") + host::kAudioSessionCategoryPlayback,
                                        "active 1", "active 1"}));
}

}  // namespace
