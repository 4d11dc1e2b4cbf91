// How many OpenAL devices the game's sound opens, and whether any is left open when the process ends.
// Every alcOpenDevice and alcCloseDevice of this program passes through the counters below on its way
// to OpenAL, whoever calls it.
#include <gtest/gtest.h>

#include <AL/alc.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "audio/ios/FSAudioManager.h"
#include "audio/ios/SimpleAudioEngine.h"
#include "host/app/OperationQueue.h"
#include "host/audio/AudioPlayer.h"
#include "support/SoundFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

std::atomic<int> g_devicesOpened{0};
std::atomic<int> g_devicesClosed{0};

// While set, each opener waits a moment for a second one to arrive before it opens: two threads that
// both reach alcOpenDevice, because nothing kept the second out until the first was done, then surely
// open two devices.
std::atomic<bool> g_openersMeet{false};
std::mutex g_openersLock;
std::condition_variable g_openerArrived;
int g_openers = 0;

void meetTheOtherOpener() {
    std::unique_lock<std::mutex> lock(g_openersLock);
    ++g_openers;
    g_openerArrived.notify_all();
    g_openerArrived.wait_for(lock, std::chrono::milliseconds(100), [] { return g_openers >= 2; });
}

template <typename Function>
Function realOpenAL(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ALCdevice* alcOpenDevice(const ALCchar* name) {
    static const auto real = realOpenAL<ALCdevice* (*)(const ALCchar*)>("alcOpenDevice");
    if (g_openersMeet) meetTheOtherOpener();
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

int devicesOpen() {
    return g_devicesOpened - g_devicesClosed;
}

// Registered before any sound is made, so it runs after everything the process set up to run at its end.
void reportDevicesAtExit() {
    std::fprintf(stderr, "devices open at exit: %d\n", devicesOpen());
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
                 devicesOpen());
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

// The sound engine starting on a queue of its own while music starts on the main thread: both open the
// one device at the same moment, and both let go of it.
void startSoundOnTwoThreadsAndExit(const std::string& folder) {
    g_openersMeet = true;
    fern::FSAudioManager::initAsynchronously(fern::FSAudioManagerMode::AMBIENT_IF_OTHER_AUDIO);
    std::unique_ptr<host::AudioPlayer> music = host::AudioPlayer::create(folder + "/music.wav");
    host::OperationQueue::waitUntilAllOperationsAreFinished();
    g_openersMeet = false;
    std::fprintf(
        stderr, "music %s, effects %s, devices opened: %d, open: %d\n", music ? "ready" : "missing",
        fern::FSAudioManager::sharedManagerState() == fern::kAMStateInitialised ? "ready" : "missing",
        g_devicesOpened.load(), devicesOpen());
    music.reset();
    fern::FSAudioManager::end();
    std::fprintf(stderr, "open once both let go: %d\n", devicesOpen());
    std::filesystem::remove_all(folder);
    std::exit(0);
}

// Music alone: the device is the player's, and closed with it, not left to the end of the process.
void playMusicAloneAndExit(const std::string& folder) {
    std::unique_ptr<host::AudioPlayer> music = host::AudioPlayer::create(folder + "/music.wav");
    const bool playing = music && music->play();
    std::fprintf(stderr, "playing %d, devices open: %d\n", playing, devicesOpen());
    music.reset();
    std::fprintf(stderr, "open once the player is gone: %d\n", devicesOpen());
    std::filesystem::remove_all(folder);
    std::exit(0);
}

class SoundDevicesInAChild : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_TRUE(fern_test::writeSoundFile(folder.file("music.wav"), fern_test::sineTone(440, 0.3, 0.4f),
                                              {44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
        // A process of its own: this one may have opened devices already.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }

    fern_test::TemporaryFolder folder;
};

TEST_F(SoundDevicesInAChild, TwoThreadsOpeningAtOnceShareOneDevice) {
    EXPECT_EXIT(startSoundOnTwoThreadsAndExit(folder.path()), testing::ExitedWithCode(0),
                "music ready, effects ready, devices opened: 1, open: 1\nopen once both let go: 0\n");
}

TEST_F(SoundDevicesInAChild, AMusicPlayerAloneClosesTheDeviceWhenItGoes) {
    EXPECT_EXIT(playMusicAloneAndExit(folder.path()), testing::ExitedWithCode(0),
                "playing 1, devices open: 1\nopen once the player is gone: 0\n");
}

}  // namespace
