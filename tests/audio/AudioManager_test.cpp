/*
 * Exercises the audio manager and the classes around it: music playback and looping, muting,
 * interruptions, changes of application state, faders and the group that fans settings out.
 * Playback is real, so timed tests start a sound with the mixer held, take the mixer's clock as
 * the starting point and run until that clock has moved far enough. The shared audio session and
 * notification centre stand at the other end, where tests cause interruptions and read back the
 * category. Whatever has to influence the manager's creation is set up before the first manager()
 * call, because that call creates it.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <cmath>
#include <functional>

#include "audio/ios/FSAudioInterruptTargetGroup.h"
#include "audio/ios/FSAudioManager.h"
#include "audio/ios/FSFloatInterpolator.h"
#include "audio/ios/FSLongAudioSource.h"
#include "audio/ios/FSPropertyModifier.h"
#include "audio/ios/FSSoundEngine.h"
#include "host/audio/AudioSession.h"
#include "host/app/NotificationCenter.h"
#include "host/app/OperationQueue.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using fern::FSAudioManager;
using fern::FSAudioManagerMode;
using fern::FSLongAudioSource;

host::AudioSession& audioSession() {
    return host::AudioSession::sharedInstance();
}

class Listener : public fern::Ref {
public:
    // Counts the calls, so a test can tell a completion that was reported twice from one reported
    // once.
    void musicFinished() { ++finished; }
    int finished = 0;
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The song is long enough to be still playing whenever a test looks at it, while the
        // jingle is short enough to finish, or repeat, within a fraction of a second.
        song = musicFile("song.wav", 2.0);
        jingle = musicFile("jingle.wav", 0.15);
    }

    std::string musicFile(const char* name, double seconds) {
        const std::vector<float> tone = fern_test::sineTone(330, seconds, 0.3f, 22050, 2);
        EXPECT_TRUE(
            fern_test::writeSoundFile(folder.file(name), tone, {22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
        return folder.file(name);
    }

    // Creates the manager on first use. SetUp() leaves it alone, so a test can still change the
    // session or add an observer beforehand.
    FSAudioManager* manager() { return FSAudioManager::sharedManager(); }
    // Null when the channel's file could not be opened, so it needs a check before use in tests
    // where loading may fail.
    host::AudioPlayer* musicPlayer() { return manager()->backgroundMusic()->audioSourcePlayer(); }
    double musicTime() { return musicPlayer()->currentTime(); }

    // Sound is timed by the mixer's clock, which a starved mixer lets fall behind the wall's and then
    // catches up in a burst; the run loop's timers go by the wall's. Music plays on the device the sound
    // engine's context is on.
    ALCdevice* device() { return alcGetContextsDevice(manager()->soundEngine()->openALContext()); }
    double mixed() { return fern_test::mixedSeconds(device()); }
    // Runs the run loop until the mixer has mixed up to `seconds` on its clock, then lets a poll look.
    void mixUntil(double seconds) {
        // A failed assertion here leaves this helper and marks the test failed, but the calling
        // test carries on with its next line.
        ASSERT_TRUE(fern_test::runUntilMixed(device(), seconds));
        fern_test::letAPollLook();
    }
    // Does `call` with the mixer held; answers where it was held.
    double whileHeld(const std::function<void()>& call) { return fern_test::whileMixerHeld(device(), call); }
    // Once the mixer has mixed up to `seconds`, holds it while a poll looks at the players; answers where it
    // was held.
    double lookOnceMixed(double seconds) { return fern_test::lookOnceMixed(device(), seconds); }

    fern_test::TemporaryFolder folder;
    std::string song;
    std::string jingle;
};

// Mode 2 is the one that asks about other audio and so appears with both answers. Among the
// numbers outside the enum, 9 is treated like the ambient mode without music, while -1 ends up as
// solo ambient with music.
TEST_F(AudioManagerTest, ModesPickTheCategoryAndWhetherMusicMayPlay) {
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    };
    const Case cases[] = {
        {0, false, host::kAudioSessionCategoryAmbient, false},
        {1, true, host::kAudioSessionCategorySoloAmbient, true},
        {2, false, host::kAudioSessionCategorySoloAmbient, true},
        {2, true, host::kAudioSessionCategoryAmbient, false},
        {3, true, host::kAudioSessionCategoryPlayback, true},
        {4, false, host::kAudioSessionCategoryPlayAndRecord, true},
        {9, true, host::kAudioSessionCategoryAmbient, false},
        {-1, false, host::kAudioSessionCategorySoloAmbient, true},
    };
    for (const Case& c : cases) {
        audioSession().setOtherAudioPlaying(c.otherAudio);
        manager()->setMode(static_cast<FSAudioManagerMode>(c.mode));
        EXPECT_EQ(audioSession().category(), c.category) << c.mode << " " << c.otherAudio;
        EXPECT_EQ(manager()->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
    }
}

TEST_F(AudioManagerTest, TheFirstManagerIsAnnouncedAndASecondOneIsFatal) {
    int announced = 0;
    // The observer is added before the first manager() call, since the announcement comes during
    // creation and would otherwise be missed.
    host::NotificationCenter::defaultCenter().addObserver(&announced, fern::kCDN_AudioManagerInitialised,
                                                          [&](const host::Notification&) { ++announced; });
    EXPECT_EQ(FSAudioManager::sharedManagerState(), fern::kAMStateUninitialised);
    FSAudioManager* first = manager();
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(FSAudioManager::sharedManagerState(), fern::kAMStateInitialised);
    EXPECT_EQ(first->mode(), FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO);
    EXPECT_EQ(first->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(first->audioSourceLoad(song, -1), nullptr);
    // Background music is no separate player: it is the left channel, so loading a file there
    // replaces the music.
    EXPECT_EQ(first->audioSourceForChannel(fern::kASC_Left), first->backgroundMusic());
    // The observer captures a local by reference, so it must be gone before the test returns.
    host::NotificationCenter::defaultCenter().removeObserver(&announced);
    // A death test runs its statement in a child process, so the abort there leaves this process
    // and its manager untouched.
    EXPECT_DEATH(new FSAudioManager(), "Attempted to allocate a second instance of a singleton.");
}

TEST_F(AudioManagerTest, AnAsynchronousStartCreatesTheManagerOnceInItsMode) {
    FSAudioManager::initAsynchronously(FSAudioManagerMode::PLAYBACK);
    FSAudioManager::initAsynchronously(FSAudioManagerMode::AMBIENT_NO_MUSIC);
    // Creation happens on the queue, so the state can be checked only after it has drained. The
    // second request comes too late to change anything, and the mode of the first one stays.
    host::OperationQueue::waitUntilAllOperationsAreFinished();
    EXPECT_EQ(FSAudioManager::sharedManagerState(), fern::kAMStateInitialised);
    EXPECT_EQ(manager()->mode(), FSAudioManagerMode::PLAYBACK);
}

TEST_F(AudioManagerTest, MusicPlaysPausesResumesAndStops) {
    // Holding the mixer while playback starts gives an exact clock value for the start, against
    // which later positions are measured.
    const double start = whileHeld([&] { manager()->playBackgroundMusic(song, true); });
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    mixUntil(start + 0.3);
    double playedTo = 0;
    // Position and pause are taken under one hold, so the music cannot move on between reading the
    // time and stopping it.
    whileHeld([&] {
        playedTo = musicTime();
        manager()->pauseBackgroundMusic();
    });
    EXPECT_GT(playedTo, 0.25);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager()->backgroundMusic()->paused());
    mixUntil(mixed() + 0.2);
    // The mixer has run for another 0.2 seconds by now, so an unchanged position shows that the
    // pause really holds.
    EXPECT_NEAR(musicTime(), playedTo, 0.001);

    const double resumedAt = whileHeld([&] { manager()->resumeBackgroundMusic(); });
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    mixUntil(resumedAt + 0.2);
    EXPECT_GT(musicTime(), playedTo + 0.15);

    manager()->stopBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // Resuming is for paused music and does nothing once it has been stopped, whereas rewinding
    // starts it again from the beginning.
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    whileHeld([&] {
        manager()->rewindBackgroundMusic();
        EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
        EXPECT_EQ(musicTime(), 0.0);
    });
}

TEST_F(AudioManagerTest, MusicLoopsForeverOrEndsAndTellsTheListener) {
    Listener listener;
    // The cast turns a pointer to a Listener method into the general selector type, so the target
    // passed along with it has to be a Listener.
    manager()->setBackgroundMusicCompletionListener(
        &listener, static_cast<fern::FSAudioManagerSelector>(&Listener::musicFinished));

    double start = whileHeld([&] { manager()->playBackgroundMusic(jingle, false); });
    // 0 means the file plays once; the number counts repeats, and -1 means without end.
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), 0);
    mixUntil(start + 0.5);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(listener.finished, 1);

    // Played twice, then done: under way in the second play (unless the mixer leapt past its end before the
    // run loop looked, with the mixer held), over in what would be a third.
    manager()->backgroundMusic()->setNumberOfLoops(1);
    start = whileHeld([&] { manager()->backgroundMusic()->play(); });
    // The jingle lasts 0.15 seconds, so its second play spans 0.15 to 0.30 on the clock, and 0.22
    // aims at the middle of that.
    const double inSecond = lookOnceMixed(start + 0.22);
    // The expected answer depends on where the mixer really stood: playing if it was held before
    // 0.30, finished if it had jumped beyond.
    EXPECT_EQ(manager()->isBackgroundMusicPlaying(), inSecond < start + 0.3)
        << "looked " << inSecond - start << " s in";
    // 0.38 would lie within a third play, from 0.30 to 0.45, so one repeat too many would show up
    // here as music still playing.
    mixUntil(start + 0.38);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(listener.finished, 2);

    start = whileHeld([&] { manager()->playBackgroundMusic(jingle, true); });
    // Four lengths of the jingle go by. Endless music must still be running, and no repeat may
    // count as a completion.
    mixUntil(start + 0.6);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(listener.finished, 2);
}

TEST_F(AudioManagerTest, MusicThatMayNotPlayIsLoadedButStaysSilent) {
    // Set before the manager exists, so its default mode finds other audio playing from the start
    // and rules music out.
    audioSession().setOtherAudioPlaying(true);
    manager()->playBackgroundMusic(song, true);
    EXPECT_FALSE(manager()->willPlayBackgroundMusic());
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(manager()->backgroundMusic()->numberOfLoops(), -1);
    EXPECT_EQ(manager()->backgroundMusic()->audioSourceFilePath(), song);
    // The player is created even though it may not sound; only starting it is refused, also
    // through resume.
    ASSERT_NE(musicPlayer(), nullptr);
    manager()->pauseBackgroundMusic();
    manager()->resumeBackgroundMusic();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // The same file again, as the game preloads and then plays it.
    manager()->playBackgroundMusic(song, true);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, LoadingTheHeldFileAgainKeepsThePlayerAndPlaysOnlyWhenItWasPlaying) {
    manager()->preloadBackgroundMusic(song);
    host::AudioPlayer* player = musicPlayer();
    ASSERT_NE(player, nullptr);
    manager()->preloadBackgroundMusic(song);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());

    const double start = whileHeld([&] { manager()->playBackgroundMusic(song, true); });
    // The same player object must be kept, so playing a preloaded file does not open it a second
    // time.
    EXPECT_EQ(musicPlayer(), player);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
    mixUntil(start + 0.3);
    ASSERT_GT(musicTime(), 0.25);
    whileHeld([&] {
        // Preloading the file that is already playing goes back to the start without silencing it.
        // Idle music, as checked earlier, stays idle.
        manager()->preloadBackgroundMusic(song);
        EXPECT_EQ(musicPlayer(), player);
        EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
        EXPECT_EQ(musicTime(), 0.0);
    });

    manager()->playBackgroundMusic(jingle, false);
    EXPECT_NE(manager()->backgroundMusic()->audioSourceFilePath(), song);
}

TEST_F(AudioManagerTest, MutingSilencesEngineAndChannelsAndUnmutingRestoresTheirVolumes) {
    FSLongAudioSource* left = manager()->audioSourceLoad(song, fern::kASC_Left);
    FSLongAudioSource* right = manager()->audioSourceLoad(jingle, fern::kASC_Right);
    left->setVolume(0.4f);
    right->setVolume(0.7f);
    manager()->soundEngine()->setMasterGain(0.9f);

    manager()->setMute(true);
    // Starts at -1, a value no gain can have, so a query that wrote nothing could not pass for
    // silence.
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_EQ(left->audioSourcePlayer()->volume(), 0.0f);
    EXPECT_EQ(right->audioSourcePlayer()->volume(), 0.0f);
    // Muted music is not started, and a muted channel loaded again stays silent.
    manager()->playBackgroundMusic(song, true);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // Puts another file in the right channel while muted. The new player must take over the
    // silence, and the channel must remember 0.7 for the unmuting below.
    manager()->audioSourceLoad(song, fern::kASC_Right);
    EXPECT_EQ(right->audioSourcePlayer()->volume(), 0.0f);

    manager()->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    // Each volume is restored to its own value rather than to a common 1, which is why the three
    // differ.
    EXPECT_FLOAT_EQ(listener, 0.9f);
    EXPECT_FLOAT_EQ(left->audioSourcePlayer()->volume(), 0.4f);
    EXPECT_FLOAT_EQ(right->audioSourcePlayer()->volume(), 0.7f);
}

TEST_F(AudioManagerTest, DisablingStopsEffectsAndLeavesChannelsSilentAndRewound) {
    const double start = whileHeld([&] { manager()->playBackgroundMusic(song, true); });
    mixUntil(start + 0.2);
    manager()->setEnabled(false);
    EXPECT_FALSE(manager()->soundEngine()->enabled());
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(musicTime(), 0.0);
    // Starting a channel while the manager is disabled is ignored and not kept for later, so the
    // test calls play() again after enabling.
    manager()->backgroundMusic()->play();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    manager()->setEnabled(true);
    manager()->backgroundMusic()->play();
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, AMissingFileLeavesTheChannelLoadedWithNothingToPlay) {
    FSLongAudioSource* channel = manager()->audioSourceLoad(folder.file("absent.wav"), fern::kASC_Right);
    ASSERT_NE(channel, nullptr);
    // A failed load still counts as loaded but has no player, so the calls below must each cope
    // with a null player.
    EXPECT_EQ(channel->state(), FSLongAudioSource::kLASStateLoaded);
    EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
    channel->play();
    channel->rewind();
    channel->setVolume(0.5f);
    EXPECT_FALSE(channel->isPlaying());
}

TEST_F(AudioManagerTest, AnInterruptionPausesSoundAndItsEndRestoresSessionContextAndMusic) {
    manager()->playBackgroundMusic(song, true);
    ALCcontext* context = manager()->soundEngine()->openALContext();
    // Checked first, so that finding the context current again after the interruption is a real
    // change back.
    ASSERT_EQ(alcGetCurrentContext(), context);

    audioSession().beginInterruption();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(audioSession().isActive());

    audioSession().endInterruption();
    EXPECT_TRUE(audioSession().isActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, MusicThatMayNotPlayStaysSilentAfterAnInterruption) {
    manager()->playBackgroundMusic(song, true);
    audioSession().beginInterruption();
    audioSession().setOtherAudioPlaying(true);
    // Whether music may play is settled when the mode is set, so the mode is set again for the
    // other audio to count. The end of the interruption must then respect the new answer.
    manager()->setMode(FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO);
    audioSession().endInterruption();
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // The effects' context comes back all the same.
    EXPECT_EQ(alcGetCurrentContext(), manager()->soundEngine()->openALContext());
}

TEST_F(AudioManagerTest, ReactivationRetriesEveryHalfSecondAtMostTenTimes) {
    std::vector<double> waits;
    // Replaces the real wait with a recorder, so the test sees how long each pause would have been
    // without spending the time.
    manager()->setRetrySleep([&](double seconds) { waits.push_back(seconds); });

    audioSession().beginInterruption();
    audioSession().failActivations(3);
    audioSession().endInterruption();
    // Three failed activations give three waits of half a second, and the fourth attempt succeeds.
    EXPECT_EQ(waits, std::vector<double>(3, 0.5));
    EXPECT_TRUE(audioSession().isActive());

    waits.clear();
    audioSession().beginInterruption();
    audioSession().failActivations(100);
    audioSession().endInterruption();
    // With 100 failures queued the manager gives up after ten waits, yet still brings the sound
    // engine's context back.
    EXPECT_EQ(waits.size(), 10u);
    EXPECT_EQ(alcGetCurrentContext(), manager()->soundEngine()->openALContext());
    // The session is shared and still has failures queued, which would otherwise hit whatever
    // activates it next.
    audioSession().failActivations(0);
}

TEST_F(AudioManagerTest, APlayThatFindsNoContextDuringAnInterruptionResumesTheSession) {
    fern::FSSoundEngine* engine = manager()->soundEngine();
    std::vector<std::int16_t> tone = fern_test::tonePcm16(440, 0.1, 0.5f);
    // The size is in bytes, so the number of 16-bit samples is doubled.
    ASSERT_TRUE(engine->loadBufferFromData(0, tone.data(), AL_FORMAT_MONO16,
                                           static_cast<ALsizei>(tone.size() * 2), 44100));

    // Called on the manager directly, so no matching end arrives from the session and recovery has
    // to come from the next play.
    manager()->beginInterruption();
    // This play itself is lost, but finding no context makes it reactivate the session and restore
    // the context, so the same call succeeds afterwards.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), fern::FS_SOUND_NO_SOURCE);
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(audioSession().isActive());
    EXPECT_NE(engine->playSound(0, 0, 1, 0, 1, false), fern::FS_SOUND_NO_SOURCE);
}

TEST_F(AudioManagerTest, StopAndResumeBringsChannelsBackWhereTheyStopped) {
    // The second argument turns on following the application's state, without which the
    // notifications below would have no effect.
    manager()->setResignBehavior(fern::FSResignBehavior::STOP_AND_RESUME, true);
    const double start = whileHeld([&] { manager()->playBackgroundMusic(song, true); });
    mixUntil(start + 0.3);
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.post(host::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // The system's pause is kept apart from the player's own, so the manager knows which channels
    // to bring back and from which position.
    EXPECT_TRUE(manager()->backgroundMusic()->systemPaused());
    // While the application is inactive the session drops to the ambient category; the mode's own
    // category returns when it becomes active.
    EXPECT_EQ(audioSession().category(), host::kAudioSessionCategoryAmbient);
    const double stoppedAt = manager()->backgroundMusic()->systemPauseLocation();
    EXPECT_GT(stoppedAt, 0.25);

    whileHeld([&] {
        center.post(host::kApplicationDidBecomeActiveNotification);
        EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
        EXPECT_FALSE(manager()->backgroundMusic()->systemPaused());
        EXPECT_NEAR(musicTime(), stoppedAt, 0.001);
    });
    EXPECT_EQ(audioSession().category(), host::kAudioSessionCategorySoloAmbient);

    manager()->setResignBehavior(fern::FSResignBehavior::STOP_ALL, true);
    center.post(host::kApplicationWillResignActiveNotification);
    center.post(host::kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
    // Rewinding starts the music again, so that the termination notice has something to stop.
    manager()->rewindBackgroundMusic();
    center.post(host::kApplicationWillTerminateNotification);
    EXPECT_FALSE(manager()->isBackgroundMusicPlaying());
}

TEST_F(AudioManagerTest, WithoutAskingTheApplicationsStateIsNotFollowed) {
    manager()->playBackgroundMusic(song, true);
    host::NotificationCenter::defaultCenter().post(host::kApplicationWillResignActiveNotification);
    EXPECT_TRUE(manager()->isBackgroundMusicPlaying());
}

TEST(FSFloatInterpolator, CurvesFromStartToEnd) {
    struct Case {
        int type;
        float start, end, t, expected;
    };
    // Halfway cases show the curves: the S-curve at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    // The exponential at 0.5 gives 2 to the power -5, 0.03125, when falling and 0.001 less when
    // rising. A time beyond 1 or not a number yields the end value, and an unknown type yields 0.
    const Case cases[] = {
        {fern::kIT_Linear, 0, 1, 0.25f, 0.25f},        {fern::kIT_Linear, 2, 4, 0.5f, 3.0f},
        {fern::kIT_SCurve, 0, 1, 0.5f, 0.5f},          {fern::kIT_SCurve, 0, 1, 0.25f, 0.15625f},
        {fern::kIT_Exponential, 0, 1, 0.0f, 0.0f},     {fern::kIT_Exponential, 0, 1, 0.5f, 0.030250f},
        {fern::kIT_Exponential, 1, 0, 0.5f, 0.03125f}, {fern::kIT_Exponential, 1, 0, 0.0f, 1.0f},
        {fern::kIT_Linear, 0, 1, 1.0f, 1.0f},          {fern::kIT_Exponential, 3, 7, 2.0f, 7.0f},
        {fern::kIT_Linear, 0, 1, std::nanf(""), 1.0f}, {7, 5, 9, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        fern::FSFloatInterpolator interpolator;
        interpolator.init(c.type, c.start, c.end);
        EXPECT_NEAR(interpolator.interpolate(c.t), c.expected, 1e-6)
            << c.type << " " << c.start << " " << c.t;
    }
}

TEST_F(AudioManagerTest, AFaderDrivesTheVolumeAndPausesTheSourceAtTheEnd) {
    FSLongAudioSource* music = manager()->backgroundMusic();
    manager()->playBackgroundMusic(song, true);
    auto* fader = new fern::FSLongAudioSourceFader();
    fader->init(music, fern::kIT_Linear, 1.0f, 0.0f);
    // Makes the fader pause its source once it reaches the end; at 0.25 the source must still be
    // playing.
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(music->volume(), 0.75f);
    EXPECT_FLOAT_EQ(musicPlayer()->volume(), 0.75f);
    EXPECT_TRUE(music->isPlaying());
    fader->modify(1.0f);
    EXPECT_EQ(music->volume(), 0.0f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(music->paused());

    // The start value stays at 1.0, so halfway along the S-curve the volume is 1.0 + (0.6 - 1.0) *
    // 0.5 = 0.8. It is applied although the source is paused.
    fader->setEndValue(0.6f);
    fader->setInterpolationType(fern::kIT_SCurve);
    EXPECT_EQ(fader->interpolationType(), fern::kIT_SCurve);
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
    fader->release();

    auto* engineFader = new fern::FSSoundEngineFader();
    engineFader->init(manager()->soundEngine(), fern::kIT_Linear, 0.0f, 0.5f);
    engineFader->modify(0.5f);
    // A quarter is half of the way from 0 to 0.5, this time applied to the engine's master gain.
    EXPECT_FLOAT_EQ(manager()->soundEngine()->masterGain(), 0.25f);
    engineFader->release();
}

// Simply stores what it is told, so a test can read back exactly what the group passed on.
class Target : public fern::FSAudioInterruptProtocol {
public:
    bool mute() const override { return muted; }
    void setMute(bool value) override { muted = value; }
    bool enabled() const override { return on; }
    void setEnabled(bool value) override { on = value; }
    bool muted = false;
    bool on = true;
};

TEST(FSAudioInterruptTargetGroup, FansMuteAndEnableOutToItsTargets) {
    auto* group = new fern::FSAudioInterruptTargetGroup();
    auto* first = new Target();
    auto* second = new Target();
    group->addAudioInterruptTarget(first);
    // Set while the group has one target, so the second can show that the values are remembered
    // and not just forwarded.
    group->setMute(true);
    group->setEnabled(false);
    EXPECT_TRUE(first->muted);
    EXPECT_FALSE(first->on);
    // A new target takes the group's values.
    group->addAudioInterruptTarget(second);
    EXPECT_TRUE(second->muted);
    EXPECT_FALSE(second->on);
    group->removeAudioInterruptTarget(first);
    group->setMute(false);
    // Leaving the group does not undo its settings: the first target stays muted and no longer
    // follows changes.
    EXPECT_TRUE(first->muted);
    EXPECT_FALSE(second->muted);
    // The group holds a reference to each target and must have given this one back on removal,
    // leaving the test's own.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    group->release();
    first->release();
    second->release();
}

}  // namespace
