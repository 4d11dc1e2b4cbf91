#pragma once

#include <AL/al.h>

#include <string>

#include "audio/ios/FSAudioProtocols.h"

namespace fern {

class FSAudioManager;
class FSBufferManager;
class FSSoundEngine;
class FSSoundSource;

// The platform side of the game's audio interface: background music on the audio manager's channel 0,
// effects by file path through the sound engine on source group 0. One instance per process.
class SimpleAudioEngine : public FSAudioInterruptProtocol {
public:
    // Created on first use, bringing up the audio manager, the sound engine and OpenAL.
    static SimpleAudioEngine* sharedEngine();
    // Lets go of the instance and the audio manager.
    static void end();

    // A second instance while the shared one exists ends the process.
    SimpleAudioEngine();
    bool init();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void playBackgroundMusic(const std::string& filePath);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);

    // The OpenAL source name that plays the effect, FS_SOUND_MUTED or FS_SOUND_NO_SOURCE.
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    ALuint playEffect(const std::string& filePath, bool loop);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // The sound engine's master gain.
    float effectsVolume();
    void setEffectsVolume(float volume);
    // A source on group 0 holding the file's sound, or null when it does not load.
    FSSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace fern
