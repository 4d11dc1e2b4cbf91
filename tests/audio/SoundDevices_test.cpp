// How many OpenAL devices the game's sound opens, and whether any is left open when the process ends.
// Every alcOpenDevice and alcCloseDevice of this program passes through the counters below on its way
// to OpenAL, whoever calls it.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "audio/ios/SimpleAudioEngine.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

std::atomic<int> g_devicesOpened{0};
std::atomic<int> g_devicesClosed{0};

template <typename Function>
Function realOpenAL(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ALCdevice* alcOpenDevice(const ALCchar* name) {
    static const auto real = realOpenAL<ALCdevice* (*)(const ALCchar*)>("alcOpenDevice");
    ALCdevice* device = real(name);
    if (device) ++g_devicesOpened;
    return device;
}

extern "C" ALCboolean alcCloseDevice(ALCdevice* device) {
    static const auto real = realOpenAL<ALCboolean (*)(ALCdevice*)>("alcCloseDevice");
    const ALCboolean closed = real(device);
    if (closed) ++g_devicesClosed;
    return closed;
}

namespace {

// Registered before any sound is made, so it runs after everything the process set up to run at its end.
void reportDevicesAtExit() {
    std::fprintf(stderr, "devices open at exit: %d\n", g_devicesOpened - g_devicesClosed);
    std::fflush(stderr);
}

// The game's way through its sound: effects and a few changes of music, then the end of the process
// without any teardown, as the game ends.
void playAndExit(const std::string& folder) {
    std::atexit(reportDevicesAtExit);
    FernSound::SimpleAudioEngine* audio = FernSound::SimpleAudioEngine::getInstance();
    audio->playEffect((folder + "/hit.wav").c_str());
    for (int change = 0; change < 6; ++change) {
        audio->playBackgroundMusic((folder + (change % 2 ? "/over.wav" : "/music.wav")).c_str(),
                                   change % 2 == 0);
        audio->playEffect((folder + "/hit.wav").c_str());
    }
    audio->stopBackgroundMusic();
    std::fprintf(stderr, "devices opened while playing: %d, open: %d\n", g_devicesOpened.load(),
                 g_devicesOpened - g_devicesClosed);
    // The folder is this process's own; nothing else removes it when it exits.
    std::filesystem::remove_all(folder);
    std::exit(0);
}

TEST(SoundDevices, EffectsAndEveryMusicShareOneDeviceThatIsClosedAtExit) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    fern_test::TemporaryFolder folder;
    for (const char* name : {"hit.wav", "music.wav", "over.wav"}) {
        ASSERT_TRUE(fern_test::writeSoundFile(folder.file(name), fern_test::sineTone(440, 0.3, 0.4f),
                                              {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    }
    // A process of its own: this one may have opened devices already, and the check is at its end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(playAndExit(folder.path()), testing::ExitedWithCode(0),
                "devices opened while playing: 1, open: 1\ndevices open at exit: 0\n");
}

}  // namespace
