/*
 * Runs the sound engine on real OpenAL objects and checks which source a play gets, how sounds are
 * stored, and what gain, pause, stop and disable calls do. A fresh engine with sound 0 loaded is
 * made for each test. Results are read from the value a play returns, from the engine's getters
 * and from AL queries. Tests that fill a group with playing sources have to finish doing so within
 * the tone's one second, since a source that has ended is free again.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <sndfile.h>

#include <set>
#include <vector>

#include "audio/ios/FSAsynchBufferLoader.h"
#include "audio/ios/FSFloatInterpolator.h"
#include "audio/ios/FSPropertyModifier.h"
#include "audio/ios/FSSoundEngine.h"
#include "audio/ios/FSSoundSource.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "host/app/NotificationCenter.h"
#include "host/app/OperationQueue.h"
#include "host/app/RunLoop.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using fern::FS_SOUND_MUTED;
using fern::FS_SOUND_NO_SOURCE;
using fern::FSSoundEngine;
using fern::FSSoundSource;

using fern_test::sourceIsPlaying;

// An engine on OpenAL Soft's silent backend with one second of tone as sound 0.
class SoundEngineTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies use the engine and
    // sound 0 without checking them again. The engine has to be initialised before a sound can be
    // loaded.
    void SetUp() override {
        engine = new FSSoundEngine();
        engine->init();
        ASSERT_TRUE(engine->functioning());
        ASSERT_TRUE(load(0, 1.0));
    }
    void TearDown() override {
        // The pool goes first: it may still hold sources handed out by soundSourceForSound, and
        // they should be let go while their engine exists.
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        engine->release();
    }

    // The samples live in a member, so they stay valid after the call until the next load replaces
    // them. Each is two bytes: one second at 44100 Hz is 44100 samples, passed as 88200 bytes.
    bool load(int soundId, double seconds) {
        tone = fern_test::tonePcm16(440.0, seconds, 0.5f);
        return engine->loadBufferFromData(soundId, tone.data(), AL_FORMAT_MONO16,
                                          static_cast<ALsizei>(tone.size() * 2), 44100);
    }
    // Plays at normal pitch, centred, at full gain and without looping, so a source frees itself
    // when the sound ends.
    ALuint play(int soundId = 0, int group = 0) {
        return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, false);
    }

    FSSoundEngine* engine = nullptr;
    std::vector<std::int16_t> tone;
};

TEST_F(SoundEngineTest, ComesUpWithThirtyTwoSourcesInOneGroupAndWorkingGains) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_EQ(engine->openALContext(), alcGetCurrentContext());
}

TEST_F(SoundEngineTest, AnOrdinaryGroupCutsTheOldestSoundWhenAllSourcesPlay) {
    std::vector<ALuint> sources;
    for (int i = 0; i < 32; ++i) sources.push_back(play());
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.end()).size(), 32u);
    for (ALuint source : sources) EXPECT_TRUE(sourceIsPlaying(source));

    // With all 32 busy, the engine takes back the source that was started first and hands it out
    // again under the same name.
    const ALuint thirtyThird = play();
    EXPECT_EQ(thirtyThird, sources[0]);
    EXPECT_TRUE(sourceIsPlaying(thirtyThird));
}

TEST_F(SoundEngineTest, FortyOverlappingEffectsShareTheThirtyTwoSourcesInRotation) {
    std::vector<ALuint> sources;
    for (int i = 0; i < 40; ++i) sources.push_back(play());
    EXPECT_EQ(std::set<ALuint>(sources.begin(), sources.end()).size(), 32u);
    // Play 32 takes over the source of play 0, and so on up to play 39, which gets that of play 7.
    for (int i = 32; i < 40; ++i) EXPECT_EQ(sources[i], sources[i - 32]) << "play " << i;
    // Plays 0 to 7 were cut, and their sources now serve plays 32 to 39. Starting at 8 therefore
    // looks at each of the 32 sources once.
    for (int i = 8; i < 40; ++i) EXPECT_TRUE(sourceIsPlaying(sources[i]));
}

TEST_F(SoundEngineTest, ANonInterruptibleGroupRefusesWhenAllItsSourcesPlay) {
    // The flag changes what a full group does: it refuses the new play instead of cutting its
    // oldest sound.
    engine->setSourceGroupNonInterruptible(0, true);
    std::vector<ALuint> sources;
    for (int i = 0; i < 32; ++i) sources.push_back(play());
    EXPECT_EQ(play(), FS_SOUND_NO_SOURCE);
    for (ALuint source : sources) EXPECT_TRUE(sourceIsPlaying(source));

    // This frees exactly one source, so the next play can land nowhere else.
    engine->stopSound(sources[5]);
    EXPECT_EQ(play(), sources[5]);
}

TEST_F(SoundEngineTest, RefusingAGroupStopsItAndMutesLaterPlays) {
    const ALuint source = play();
    // Passing true puts the group into its refusing state: its sounds stop and later plays return
    // FS_SOUND_MUTED. Passing false lets plays through again.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(sourceIsPlaying(source));
    EXPECT_EQ(play(), FS_SOUND_MUTED);

    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(play(), FS_SOUND_MUTED);
    // A group outside the table has no flag: the play goes on and finds no source.
    EXPECT_FALSE(engine->sourceGroupEnabled(7));
    EXPECT_EQ(play(0, 7), FS_SOUND_NO_SOURCE);
}

TEST_F(SoundEngineTest, PlaysOfUnloadedSoundsOrWhileDisabledAreMuted) {
    // An id inside the table without a sound, a negative id and an id past the table's end get the
    // same answer.
    EXPECT_EQ(play(5), FS_SOUND_MUTED);
    EXPECT_EQ(play(-1), FS_SOUND_MUTED);
    EXPECT_EQ(play(1000), FS_SOUND_MUTED);

    const ALuint source = play();
    // Disabling the engine also stops what is already playing; it does more than block later
    // plays.
    engine->setEnabled(false);
    EXPECT_FALSE(sourceIsPlaying(source));
    EXPECT_EQ(play(), FS_SOUND_MUTED);
}

TEST_F(SoundEngineTest, SourceGroupsShareOutTheSourcesAndRefuseMoreThanExist) {
    // An entry that is not a number counts as zero sources but keeps its place, so the groups get
    // 4, 0 and 2 sources and the last one is still group 2.
    fern::ValueVector definitions{fern::Value(4), fern::Value("not a number"), fern::Value(2)};
    ASSERT_TRUE(engine->defineSourceGroups(definitions));
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(play(0, 1), FS_SOUND_NO_SOURCE);
    // Group 2 owns two sources, so its third play reuses the first one and the set holds two
    // names.
    std::set<ALuint> groupTwo{play(0, 2), play(0, 2), play(0, 2)};
    EXPECT_EQ(groupTwo.size(), 2u);
    std::set<ALuint> groupZero;
    for (int i = 0; i < 4; ++i) groupZero.insert(play(0, 0));
    EXPECT_EQ(groupZero.size(), 4u);
    for (ALuint source : groupTwo) EXPECT_EQ(groupZero.count(source), 0u);

    // 30 + 3 is 33, one more than the 32 sources there are. A refused definition leaves the
    // earlier three groups in place, as the last check shows.
    const int tooMany[] = {30, 3};
    EXPECT_FALSE(engine->defineSourceGroups(tooMany, 2));
    const int negative[] = {-1};
    EXPECT_FALSE(engine->defineSourceGroups(negative, 1));
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
}

TEST_F(SoundEngineTest, TheBufferTableGrowsInStepsOfSixteenPastTheId) {
    // An id is inside the table when unloading it is accepted.
    struct Case {
        int load;
        int lastInside;
    };
    // The table's new size is the next multiple of 16 above the id: 64 gives 80 entries, 80 gives
    // 96 and 100 gives 112. The order of the cases matters, because each id must lie outside the
    // table left by the case before, or nothing would grow.
    for (const Case& c : {Case{64, 79}, Case{80, 95}, Case{100, 111}}) {
        ASSERT_TRUE(load(c.load, 0.01)) << c.load;
        EXPECT_TRUE(engine->validateBufferId(c.load));
        // Unloading is accepted for an id in the table even if no sound was ever loaded there.
        EXPECT_TRUE(engine->unloadBuffer(c.lastInside)) << c.load;
        EXPECT_FALSE(engine->unloadBuffer(c.lastInside + 1)) << c.load;
    }
    EXPECT_FALSE(load(-1, 0.01));
}

TEST_F(SoundEngineTest, BufferFactsFollowTheFormat) {
    std::vector<std::uint8_t> data(88200);
    struct Case {
        ALenum format;
        float seconds;
    };
    // The same 88200 bytes last differently by frame size. At 44100 Hz, 1 byte a frame gives 2 s,
    // 2 bytes give 1 s and the 4 bytes of 16-bit stereo give 0.5 s.
    for (const Case& c : {Case{AL_FORMAT_MONO8, 2.0f}, Case{AL_FORMAT_MONO16, 1.0f},
                          Case{AL_FORMAT_STEREO8, 1.0f}, Case{AL_FORMAT_STEREO16, 0.5f}}) {
        ASSERT_TRUE(engine->loadBufferFromData(3, data.data(), c.format, 88200, 44100));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds) << c.format;
    }
    EXPECT_EQ(engine->bufferSizeInBytes(3), 88200);
    EXPECT_EQ(engine->bufferFrequencyInHertz(3), 44100);
    // -1 is the answer for an id that holds no sound, whether it is in the table or negative.
    EXPECT_EQ(engine->bufferDurationInSeconds(4), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(4), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(-2), -1);

    EXPECT_FALSE(engine->loadBufferFromData(4, nullptr, AL_FORMAT_MONO16, 10, 44100));
    EXPECT_FALSE(engine->validateBufferId(4));
}

TEST_F(SoundEngineTest, ReloadingASoundDetachesItFromTheSourcesPlayingIt) {
    const ALuint source = play();
    ASSERT_TRUE(sourceIsPlaying(source));
    // OpenAL does not let a buffer's data change while a source uses it, so the engine has to stop
    // the source and detach the buffer before it can reload the sound.
    ASSERT_TRUE(load(0, 0.5));
    EXPECT_FALSE(sourceIsPlaying(source));
    // Starting at -1 makes the 0 below proof that the query wrote it; 0 is OpenAL's name for no
    // buffer.
    ALint attached = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.5f);
}

TEST_F(SoundEngineTest, MuteKeepsTheMasterGainToRestore) {
    engine->setMasterGain(0.5f);
    // Muting sets only the listener's gain to 0. The engine keeps its own master gain of 0.5,
    // which masterGain still reports.
    engine->setMute(true);
    ALfloat listener = -1;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    EXPECT_EQ(engine->masterGain(), 0.5f);
    // Muted plays still get a source; they are only silent.
    EXPECT_NE(play(), FS_SOUND_MUTED);

    // While muted, a new gain is only remembered. Unmuting then applies the latest value, 0.3, not
    // the 0.5 that was set before muting.
    engine->setMasterGain(0.3f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.3f);
}

TEST_F(SoundEngineTest, PauseAndResumeActOnPausedSourcesOnly) {
    const ALuint first = play();
    const ALuint second = play();
    engine->pauseSound(first);
    engine->stopSound(second);
    // Playing a stopped source in OpenAL starts it from the beginning, so the second sound would
    // be heard again if resuming did not go by each source's state.
    engine->resumeAllSounds();
    EXPECT_TRUE(sourceIsPlaying(first));
    EXPECT_FALSE(sourceIsPlaying(second));
    engine->pauseAllSounds();
    EXPECT_FALSE(sourceIsPlaying(first));
    engine->resumeSound(first);
    EXPECT_TRUE(sourceIsPlaying(first));
    engine->stopAllSounds();
    EXPECT_FALSE(sourceIsPlaying(first));
}

TEST_F(SoundEngineTest, ASoundSourceKeepsItsSourceLockedUntilReleased) {
    FSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The test becomes an owner next to the autorelease pool, so the lock lasts until both have
    // let go: the release and the pool's clear below are both needed.
    source->retain();
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FALSE(source->looping());

    // The other 31 sources serve plays; the locked one is never cut off.
    engine->setSourceGroupNonInterruptible(0, true);
    std::set<ALuint> played;
    for (int i = 0; i < 31; ++i) played.insert(play());
    EXPECT_EQ(played.size(), 31u);
    EXPECT_EQ(play(), FS_SOUND_NO_SOURCE);

    source->release();
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_NE(play(), FS_SOUND_NO_SOURCE);
}

TEST_F(SoundEngineTest, ASourceWhoseSoundCannotAttachIsNotLeftLocked) {
    // No sound can be attached for this id, so the call returns null and has to give back the
    // source it had picked.
    EXPECT_EQ(engine->soundSourceForSound(5000, 0), nullptr);
    engine->setSourceGroupNonInterruptible(0, true);
    // A source left locked would leave only 31 to play on, and the last of these plays would be
    // refused.
    for (int i = 0; i < 32; ++i) EXPECT_NE(play(), FS_SOUND_NO_SOURCE) << i;
}

TEST_F(SoundEngineTest, ASoundSourceDrivesItsOwnSource) {
    // The object is not retained here; the pool keeps it alive until TearDown clears it.
    FSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    source->setPitch(1.5f);
    source->setPan(-0.5f);
    source->setLooping(true);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_TRUE(source->looping());

    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->pause());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->rewind());
    EXPECT_TRUE(source->play());

    source->setGain(0.8f);
    // Unlike the engine's masterGain, a muted source reports its gain as 0. The 0.8 is kept aside
    // and comes back on unmuting.
    source->setMute(true);
    EXPECT_EQ(source->gain(), 0.0f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.8f);

    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // A disabled source turns the play down itself, and lastError stays at AL_NO_ERROR.
    EXPECT_FALSE(source->play());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
}

TEST_F(SoundEngineTest, APlayWithoutACurrentContextReportsTheBadContext) {
    int posted = 0;
    host::NotificationCenter::defaultCenter().addObserver(&posted, fern::kCDN_BadAlContext,
                                                          [&](const host::Notification&) { ++posted; });
    // AL calls act on the current context, so without one the engine can get no source and posts
    // the notification once. The context is put back for the second play and for the teardown.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(play(), FS_SOUND_NO_SOURCE);
    EXPECT_EQ(posted, 1);
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_NE(play(), FS_SOUND_NO_SOURCE);
    EXPECT_EQ(posted, 1);
    // The observer holds a reference to a local variable, so it has to go before the test returns.
    host::NotificationCenter::defaultCenter().removeObserver(&posted);
}

TEST_F(SoundEngineTest, FilesLoadInTheBackgroundAndTheEndIsAnnounced) {
    fern_test::TemporaryFolder folder;
    ASSERT_TRUE(fern_test::writeSoundFile(folder.file("a.wav"), fern_test::sineTone(440, 0.25, 0.5f),
                                          {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    int announced = 0;
    host::NotificationCenter::defaultCenter().addObserver(&announced, fern::kCDN_AsynchLoadComplete,
                                                          [&](const host::Notification&) { ++announced; });
    fern::Vector<fern::FSBufferLoadRequest*> requests;
    // One request can be met and one names a file that does not exist, so a failure in the batch
    // is tried together with a success.
    requests.pushBack(fern::FSBufferLoadRequest::create(folder.file("a.wav"), 70));
    requests.pushBack(fern::FSBufferLoadRequest::create(folder.file("missing.wav"), 2));
    testing::internal::CaptureStderr();
    engine->loadBuffersAsynchronously(requests);
    host::OperationQueue::waitUntilAllOperationsAreFinished();
    testing::internal::GetCapturedStderr();
    // The end is announced on the main thread.
    EXPECT_EQ(announced, 0);
    host::RunLoop::main().drainMainQueue();

    EXPECT_EQ(announced, 1);
    // A failed request counts as done too, so progress still reaches 1.
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(70), 0.25f);
    EXPECT_FALSE(engine->validateBufferId(2));
    // Only the test's own reference is left, so the finished load no longer holds the engine.
    EXPECT_EQ(engine->getReferenceCount(), 1u);
    host::NotificationCenter::defaultCenter().removeObserver(&announced);
}

TEST_F(SoundEngineTest, ModifiersDriveASourcesGainPanAndPitch) {
    FSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    auto* fader = new fern::FSSoundSourceFader();
    auto* panner = new fern::FSSoundSourcePanner();
    auto* bender = new fern::FSSoundSourcePitchBender();
    fader->init(source, fern::kIT_Linear, 1.0f, 0.0f);
    panner->init(source, fern::kIT_Linear, -1.0f, 1.0f);
    bender->init(source, fern::kIT_Linear, 1.0f, 2.0f);
    // Linear values follow start + (end - start) * t: the fader gives 1 - 0.5 = 0.5, the panner -1
    // + 2 * 0.25 = -0.5 and the bender 1 + 0.5 = 1.5.
    fader->modify(0.5f);
    panner->modify(0.25f);
    bender->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);

    source->play();
    // With this set, reaching the end at 1.0 stops the source as well as bringing its gain to 0.
    fader->setStopTargetWhenComplete(true);
    fader->modify(1.0f);
    EXPECT_EQ(source->gain(), 0.0f);
    EXPECT_FALSE(source->isPlaying());
    // A modifier given a target of another class leaves it alone.
    auto* wrong = new fern::FSSoundSourceFader();
    // The engine is not a sound source. Had the fader acted on its gain, halfway from 0 to 1 would
    // have left 0.5 instead of 1.
    wrong->init(engine, fern::kIT_Linear, 0.0f, 1.0f);
    wrong->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    // Made with new, each modifier is owned by the test. The casts give the list a single element
    // type.
    for (fern::FSPropertyModifier* m :
         {static_cast<fern::FSPropertyModifier*>(fader), static_cast<fern::FSPropertyModifier*>(panner),
          static_cast<fern::FSPropertyModifier*>(bender), static_cast<fern::FSPropertyModifier*>(wrong)}) {
        m->release();
    }
}

}  // namespace
