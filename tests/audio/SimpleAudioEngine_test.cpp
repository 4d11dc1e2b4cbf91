/*
 * Plays real sound files through OpenAL and checks how buffers, effects, background music and
 * volumes behave. A fixture writes short tones into a temporary folder and makes that folder the
 * resource root, so a test can ask for a sound by its resource name or by its full path. The
 * buffer test builds an engine and a manager of its own, while the others go through the
 * process-wide facade and the platform engine behind it. Results are checked by returned ids, by
 * the state of OpenAL's sources and listener, and by what is logged to stderr.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "audio/ios/FSBufferManager.h"
#include "audio/ios/FSSoundEngine.h"
#include "audio/ios/FSSoundSource.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "audio/ios/SimpleAudioEnginePlatform.h"
#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "support/ChildProcess.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

using fern::FS_SOUND_MUTED;
using fern::FS_SOUND_NO_SOURCE;

using fern_test::sourceIsPlaying;

// The gain starts at -1, which no listener can have, so a query that OpenAL does not answer cannot
// pass for a real volume such as 0.
float listenerGain() {
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Sound files under a resource root of their own, as the game ships them.
class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"sound/jump.wav", "sound/hit.wav", "sound/click.aif", "sound/game_bg0.wav"}) {
            folder.write(name, "");
            const bool aif = std::string(name).find(".aif") != std::string::npos;
            const int format = (aif ? SF_FORMAT_AIFF : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
            // sound file missing.
            ASSERT_TRUE(fern_test::writeSoundFile(folder.file(name), fern_test::sineTone(500, 1.0, 0.4f),
                                                  {44100, 1, format}));
        }
        host::Bundle::main().setResourcePath(folder.path());
        // The resource root has just moved to this test's folder; lookups remembered from an
        // earlier test would still point into that test's folder.
        fern::FileUtils::getInstance()->purgeCachedEntries();
    }
    // GoogleTest builds a new fixture for each test, so a test may delete files here without
    // affecting the next one.
    fern_test::TemporaryFolder folder;
};

using BufferManagerTest = SoundFilesTest;

// The ids run as follows: jump gets 0 and hit gets 1, then hit and jump are freed in that order.
// Click takes 0, the last one freed; the missing file takes 1 and gives it back, so hit gets 1
// again.
TEST_F(BufferManagerTest, OnePathLoadsOnceAndFreedIdsAreReusedLastFreedFirst) {
    auto* engine = new fern::FSSoundEngine();
    engine->init();
    auto* buffers = new fern::FSBufferManager();
    buffers->initWithEngine(engine);

    const std::string jump = folder.file("sound/jump.wav");
    const std::string hit = folder.file("sound/hit.wav");
    const std::string click = folder.file("sound/click.aif");
    // With false the call only looks the path up: the file exists but is not loaded, and no id is
    // used up, as the 0 on the next call shows.
    EXPECT_EQ(buffers->bufferForFile(jump, false), -1);
    EXPECT_EQ(buffers->bufferForFile(jump, true), 0);
    // Known paths are not read again.
    std::remove(jump.c_str());
    EXPECT_EQ(buffers->bufferForFile(jump, true), 0);
    EXPECT_EQ(buffers->bufferForFile(hit, true), 1);

    buffers->releaseBufferForFile(hit);
    buffers->releaseBufferForFile(jump);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(buffers->bufferForFile(click, true), 0);
    // A file that does not load gives its id back.
    EXPECT_EQ(buffers->bufferForFile(folder.file("sound/none.wav"), true), -1);
    EXPECT_EQ(buffers->bufferForFile(hit, true), 1);
    // Releasing jump also forgot its path, so it has to be read from disk again, and the file was
    // removed above.
    EXPECT_EQ(buffers->bufferForFile(jump, true), -1);
    // Releasing a path that was never loaded must simply return; there is no result to check.
    buffers->releaseBufferForFile(folder.file("sound/never.wav"));

    buffers->release();
    engine->release();
}

using FacadeTest = SoundFilesTest;

TEST_F(FacadeTest, EffectsPlayByResourceNameOnSourcesOfGroupZero) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    EXPECT_EQ(audio, FernSound::SimpleAudioEngine::getInstance());
    const unsigned int first = audio->playEffect("sound/jump.wav");
    ASSERT_NE(first, FS_SOUND_MUTED);
    ASSERT_NE(first, FS_SOUND_NO_SOURCE);
    EXPECT_TRUE(sourceIsPlaying(first));
    // The same file played twice gets two sources, so each can be paused or stopped by its own id.
    const unsigned int second = audio->playEffect("sound/jump.wav", true, 1.5f, 0.5f, 0.5f);
    EXPECT_NE(second, first);
    EXPECT_TRUE(sourceIsPlaying(second));

    audio->pauseEffect(first);
    EXPECT_FALSE(sourceIsPlaying(first));
    audio->resumeEffect(first);
    EXPECT_TRUE(sourceIsPlaying(first));
    audio->stopEffect(first);
    EXPECT_FALSE(sourceIsPlaying(first));
    audio->pauseAllEffects();
    EXPECT_FALSE(sourceIsPlaying(second));
    audio->resumeAllEffects();
    EXPECT_TRUE(sourceIsPlaying(second));
    audio->stopAllEffects();
    EXPECT_FALSE(sourceIsPlaying(second));

    audio->preloadEffect("sound/click.aif");
    EXPECT_NE(audio->playEffect("sound/click.aif"), FS_SOUND_MUTED);
    audio->unloadEffect("sound/click.aif");
    // With the file gone, the effect could only play from a buffer still in memory, so the muted
    // result shows that unloading dropped it.
    std::remove(folder.file("sound/click.aif").c_str());
    EXPECT_EQ(audio->playEffect("sound/click.aif"), FS_SOUND_MUTED);
    // A name the file layer cannot find is muted.
    EXPECT_EQ(audio->playEffect("sound/nothing.wav"), FS_SOUND_MUTED);
    EXPECT_EQ(audio->playEffect(nullptr), FS_SOUND_MUTED);

    // The platform engine is given the full path here, and answers a file it cannot load with null
    // instead of an id.
    fern::FSSoundSource* source =
        fern::SimpleAudioEngine::sharedEngine()->soundSourceForFile(folder.file("sound/hit.wav"));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->play());
    EXPECT_EQ(fern::SimpleAudioEngine::sharedEngine()->soundSourceForFile(folder.file("sound/x.wav")),
              nullptr);
}

TEST_F(FacadeTest, ASoundFileThatCannotBeFoundIsLoggedByTheNameAskedFor) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    const std::function<void()> requests[] = {
        [&] { EXPECT_EQ(audio->playEffect("sound/none.wav"), FS_SOUND_MUTED); },
        [&] { audio->preloadEffect("sound/none.wav"); },
        [&] { audio->preloadBackgroundMusic("sound/none.wav"); },
        [&] { audio->playBackgroundMusic("sound/none.wav", true); },
    };
    for (const auto& request : requests) {
        // Capturing afresh for each request means every one of the four has to log the name
        // itself.
        testing::internal::CaptureStderr();
        request();
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("\"sound/none.wav\""), std::string::npos) << logged;
        // An empty pair of quotes would mean that the failed lookup's result was logged in place
        // of the name.
        EXPECT_EQ(logged.find("\"\""), std::string::npos) << logged;
    }
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(FacadeTest, VolumesAreClampedToZeroToOne) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    struct Case {
        float given, expected;
    };
    // NaN compares false with everything, so the order of the clamp's comparisons decides where it
    // ends up; here it must come out as full volume, 1.
    for (const Case& c :
         {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{std::nanf(""), 1.0f}}) {
        audio->setEffectsVolume(c.given);
        EXPECT_EQ(listenerGain(), c.expected) << c.given;
        EXPECT_EQ(audio->getEffectsVolume(), c.expected) << c.given;
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.expected) << c.given;
    }
}

// Muting sets the listener's gain to 0 but keeps the chosen volume, so 0.6 is still reported and
// comes back on unmuting. FS_SOUND_MUTED is the answer of a disabled engine, not of a muted one.
TEST_F(FacadeTest, AMutedEngineStillHandsOutSourcesAndADisabledOneDoesNot) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    audio->setEffectsVolume(0.6f);
    fern::SimpleAudioEngine* platform = fern::SimpleAudioEngine::sharedEngine();
    platform->setMute(true);
    EXPECT_TRUE(platform->mute());
    EXPECT_EQ(listenerGain(), 0.0f);
    const unsigned int muted = audio->playEffect("sound/hit.wav");
    EXPECT_NE(muted, FS_SOUND_MUTED);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.6f);
    platform->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.6f);

    platform->setEnabled(false);
    EXPECT_EQ(audio->playEffect("sound/hit.wav"), FS_SOUND_MUTED);
    platform->setEnabled(true);
    EXPECT_NE(audio->playEffect("sound/hit.wav"), FS_SOUND_MUTED);
}

TEST_F(FacadeTest, BackgroundMusicByResourceName) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->preloadBackgroundMusic("sound/game_bg0.wav");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/game_bg0.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Whether or not stopping releases the data, a rewind must start the music again.
    for (bool releaseData : {true, false}) {
        audio->stopBackgroundMusic(releaseData);
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        audio->rewindBackgroundMusic();
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
    // An unknown name leaves the channel with nothing to play.
    audio->playBackgroundMusic("sound/none.wav", false);
    // The loop above ended with music playing, so it is the failed request that silenced it.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// The sound engine lives for the process, so what one test sets the next would hear. These two run in
// either order (the programs also run shuffled): one turns the sound down, the other, whichever ran
// before it, finds the sound of a new process, at OpenAL's full gain.
using SoundAtLaunchTest = SoundFilesTest;

// Nothing is restored at the end: the lowered volumes and the mute are left set, which is what
// gives the other test its meaning.
TEST_F(SoundAtLaunchTest, ATestTurnsTheSoundDown) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    audio->setEffectsVolume(0.25f);
    audio->setBackgroundMusicVolume(0.5f);
    fern::SimpleAudioEngine::sharedEngine()->setMute(true);
    // The getters report the volumes as set, even while the mute holds the listener at 0.
    EXPECT_EQ(audio->getEffectsVolume(), 0.25f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(listenerGain(), 0.0f);
}

TEST_F(SoundAtLaunchTest, ATestAfterItHearsTheSoundOfANewProcess) {
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(fern::SimpleAudioEngine::sharedEngine()->mute());
    EXPECT_EQ(listenerGain(), 1.0f);
}

TEST_F(FacadeTest, ASecondPlatformEngineIsFatal) {
    // The shared engine has to exist first, or the allocation below would be the first one and
    // would not be fatal.
    fern::SimpleAudioEngine::sharedEngine();
    EXPECT_DEATH(new fern::SimpleAudioEngine(), "Attempted to allocate a second instance of a singleton.");
}

// OpenAL reads its drivers once per process: this runs in a process whose OpenAL has not started yet,
// and leaves none behind that cannot play.
TEST_F(FacadeTest, WithoutASoundDeviceEverythingIsQuietlyOff) {
    // Where this returns false the test ends at once, before touching OpenAL or the environment.
    if (!fern_test::inAProcessOfItsOwn()) return;
    // OpenAL Soft takes its list of allowed drivers from this variable, so it must be set before
    // the first use of the engine. A name that matches no driver leaves it without a device.
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    auto* audio = FernSound::SimpleAudioEngine::getInstance();
    const unsigned int effect = audio->playEffect("sound/jump.wav");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect, FS_SOUND_MUTED);
    EXPECT_NE(logged.find("no sound device"), std::string::npos);
    // From here on most calls have no result to check; they must just return without a device,
    // even when pauseEffect is handed FS_SOUND_MUTED as an id.
    audio->preloadEffect("sound/hit.wav");
    audio->stopAllEffects();
    audio->pauseEffect(effect);
    audio->setEffectsVolume(0.5f);
    audio->playBackgroundMusic("sound/game_bg0.wav", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
}

}  // namespace
