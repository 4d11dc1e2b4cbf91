/*
 * Forwards the game's audio calls to the platform engine in namespace fern, adapting arguments on
 * the way. File names become full paths, with a log line when one is not found, and volumes are
 * brought into range. No playback state is kept here: effect ids, volumes and playing states come
 * straight from the platform engine.
 */
#include "audio/ios/SimpleAudioEngine.h"

#include <new>
#include <string>

#include "audio/ios/SimpleAudioEnginePlatform.h"
#include "host/app/Log.h"
#include "platform/FileUtils.h"

namespace FernSound {

namespace {

SimpleAudioEngine* s_instance = nullptr;

// Asked for on each call instead of being cached, so after the platform engine's end() the next
// call builds a new one and does not use a stale pointer.
fern::SimpleAudioEngine* platformEngine() {
    return fern::SimpleAudioEngine::sharedEngine();
}

// The resource's full path; empty when the file layer cannot find it. Only the name asked for says which
// sound is missing, so it is logged here: further down there is nothing but the empty path.
std::string fullPath(const char* filePath) {
    // A null name is treated as an empty one, since std::string must not be built from null.
    const std::string name = filePath ? filePath : "";
    fern::FileUtils* files = fern::FileUtils::getInstance();
    std::string path = files ? files->fullPathForFilename(name) : std::string();
    if (path.empty()) {
        if (name.empty()) {
            host::log("audio: a sound was asked for without a file name");
        } else {
            host::log("audio: cannot find sound file \"%s\"", name.c_str());
        }
    }
    return path;
}

float clampVolume(float volume) {
    if (volume < 0.0f) return 0.0f;
    // Written as a negation so that NaN, which fails both comparisons, ends up here as 1. For
    // example 1.4 gives 1, -0.2 gives 0 and 0.3 stays.
    if (!(volume <= 1.0f)) return 1.0f;
    return volume;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // With nothrow, a failed allocation gives null instead of an exception, and the next call
    // tries again.
    if (!s_instance) s_instance = new (std::nothrow) SimpleAudioEngine();
    return s_instance;
}

SimpleAudioEngine::~SimpleAudioEngine() {}

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    platformEngine()->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    // A file that was not found still goes on, as an empty path; the platform side decides what to
    // do with it.
    platformEngine()->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    platformEngine()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    platformEngine()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    platformEngine()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    platformEngine()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return platformEngine()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return platformEngine()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return platformEngine()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platformEngine()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return platformEngine()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    platformEngine()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain) {
    return platformEngine()->playEffect(fullPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    // The id is the value playEffect returned, an OpenAL source name, not the engine's buffer
    // sound id.
    platformEngine()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    platformEngine()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    platformEngine()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    platformEngine()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    platformEngine()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    platformEngine()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    platformEngine()->preloadEffect(fullPath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    // Resolved the same way as in preloadEffect and playEffect, so the platform engine gets the
    // same path for the same name as long as the lookup gives the same result.
    platformEngine()->unloadEffect(fullPath(filePath));
}

}  // namespace FernSound
