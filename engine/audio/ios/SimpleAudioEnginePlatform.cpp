/*
 * Joins three helpers behind one shared object: the audio manager for music, its sound engine for
 * effects, and a buffer manager that turns effect paths into sound ids. An effect goes from path
 * to sound id to a source in group 0, and the source name goes back to the caller as the handle
 * for stop, pause and resume. The helpers live in file-level pointers that init fills and end
 * clears, so the other methods must be reached through sharedEngine. The class lock covers
 * creation and teardown, not the individual playback calls.
 */
#include "audio/ios/SimpleAudioEnginePlatform.h"

#include <cstdlib>
#include <mutex>

#include "audio/ios/FSAudioManager.h"
#include "audio/ios/FSBufferManager.h"
#include "audio/ios/FSSoundEngine.h"
#include "base/ResetRegistry.h"
#include "host/app/Log.h"

namespace fern {

namespace {

SimpleAudioEngine* s_sharedEngine = nullptr;
FSAudioManager* s_audioManager = nullptr;
// Obtained from the audio manager and not released here, unlike the buffer manager, which init
// creates and end releases.
FSSoundEngine* s_soundEngine = nullptr;
FSBufferManager* s_bufferManager = nullptr;

// A local static is built on first use, so the lock is ready even for code that runs during static
// initialisation. It is recursive because sharedEngine holds it while the constructor takes it
// again.
std::recursive_mutex& classLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The channel that plays background music.
FSLongAudioSource* music() {
    return s_audioManager->backgroundMusic();
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    if (!s_sharedEngine) {
        auto* engine = new SimpleAudioEngine();
        engine->init();
        // Published only after init, so the constructor still finds no shared instance and a
        // caller waiting on the lock gets an engine whose helpers are set.
        s_sharedEngine = engine;
    }
    return s_sharedEngine;
}

void SimpleAudioEngine::end() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    // These two pointers are cleared before the manager is ended, so they do not outlast what they
    // point to. The next sharedEngine call starts again from init.
    s_audioManager = nullptr;
    s_soundEngine = nullptr;
    FSAudioManager::end();
    if (s_bufferManager) s_bufferManager->release();
    s_bufferManager = nullptr;
    if (s_sharedEngine) s_sharedEngine->release();
    s_sharedEngine = nullptr;
}

namespace {
// A new process has not brought the sound up: its volumes, loaded sounds and channels are those of the
// first use.
const LaunchStepRegistration s_launchStep(LaunchStep::SIMPLE_AUDIO_ENGINE, &SimpleAudioEngine::end);
}  // namespace

SimpleAudioEngine::SimpleAudioEngine() {
    std::lock_guard<std::recursive_mutex> lock(classLock());
    // True only once sharedEngine has stored its instance, so its own construction passes and a
    // later one aborts.
    if (s_sharedEngine) {
        host::log("Attempted to allocate a second instance of a singleton.");
        std::abort();
    }
}

bool SimpleAudioEngine::init() {
    s_audioManager = FSAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    s_bufferManager = new FSBufferManager();
    // The buffer manager works on the same sound engine that plays the effects, so the sound ids
    // it returns are valid for playSound.
    s_bufferManager->initWithEngine(s_soundEngine);
    mute_ = false;
    enabled_ = true;
    return true;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    s_audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    s_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) {
    // Without a flag the music loops here, whereas the game-side interface defaults to playing
    // once.
    playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::stopBackgroundMusic() {
    s_audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    s_audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    s_audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    s_audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return s_audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return s_audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume() {
    return music()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Goes to the music channel itself, so the sound engine's master gain, and with it the effects
    // volume, is not touched.
    music()->setVolume(volume);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                     float gain) {
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    // Without a sound id nothing is played, and the caller gets the muted value, not
    // FS_SOUND_NO_SOURCE.
    if (soundId == -1) return FS_SOUND_MUTED;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

void SimpleAudioEngine::stopEffect(ALuint soundId) {
    // Despite its name, the parameter is the source name from playEffect; the buffer's sound id
    // stays inside this class.
    s_soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(ALuint soundId) {
    s_soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(ALuint soundId) {
    s_soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    s_soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects() {
    s_soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::stopAllEffects() {
    s_soundEngine->stopAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // Takes the same lookup as playEffect but ignores the id, so a failed preload is not reported
    // to the caller.
    s_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    s_bufferManager->releaseBufferForFile(filePath);
}

float SimpleAudioEngine::effectsVolume() {
    return s_soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    // The master gain applies to the whole engine, on top of the gain given to each effect.
    s_soundEngine->setMasterGain(volume);
}

FSSoundSource* SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return nullptr;
    // The source comes back autoreleased and stays locked until it is destroyed, so a caller who
    // wants to keep it must retain it.
    return s_soundEngine->soundSourceForSound(soundId, 0);
}

void SimpleAudioEngine::setMute(bool muteValue) {
    // Compares with the flag kept here, not the manager's, so repeating the current value does not
    // reach the manager.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    s_audioManager->setMute(muteValue);
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // The manager gets the change, while playEffect above does not check the flag itself.
    s_audioManager->setEnabled(enabledValue);
}

}  // namespace fern
