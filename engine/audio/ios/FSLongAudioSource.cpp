/*
 * Plays one long sound at a time through a platform audio player and keeps the settings that must
 * outlive that player. load swaps the player and hands it the stored volume and loop count; play,
 * stop, pause, rewind and resume then drive it and keep the paused and stopped flags. Without a
 * player these calls only update the flags. The end of playback comes back from the player and is
 * passed on to the source's own delegate.
 */
#include "audio/ios/FSLongAudioSource.h"

#include "audio/ios/FSAudioManager.h"
#include "audio/ios/FSUtilities.h"

namespace fern {

bool FSLongAudioSource::init() {
    _state = kLASStateInitial;
    _volume = 1.0f;
    mute_ = false;
    enabled_ = true;
    _paused = false;
    _stopped = false;
    return true;
}

FSLongAudioSource::~FSLongAudioSource() {
    // The player was given this object as its delegate and is destroyed only after this body, so
    // it is unhooked first.
    if (_audioSourcePlayer) _audioSourcePlayer->setDelegate(nullptr);
}

void FSLongAudioSource::load(const std::string& filePath) {
    if (_state == kLASStateLoaded && filePath == _audioSourceFilePath) {
        // Reloading must not start a file nobody asked to play.
        const bool wasPlaying = isPlaying();
        pause();
        if (wasPlaying) {
            rewind();
        } else {
            _paused = false;
            _stopped = false;
            if (_audioSourcePlayer) _audioSourcePlayer->setCurrentTime(0);
        }
    } else {
        if (_state == kLASStateLoaded) {
            _audioSourceFilePath.clear();
            // The old player goes before the new file is opened, so a file that fails to open
            // leaves nothing to play instead of the previous sound.
            _audioSourcePlayer.reset();
        }
        _audioSourceFilePath = filePath;
        const std::string path = FSUtilities::fullPathFromRelativePath(_audioSourceFilePath);
        // The empty path of a name nobody could find opens nothing; the name was logged where it was known.
        if (!path.empty()) _audioSourcePlayer = host::AudioPlayer::create(path);
        if (_audioSourcePlayer) {
            _audioSourcePlayer->prepareToPlay();
            _audioSourcePlayer->setDelegate(this);
            if (_delegate) _delegate->cdAudioSourceFileDidChange(this);
        }
    }
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setVolume(audibleVolume());
        _audioSourcePlayer->setNumberOfLoops(static_cast<long>(_numberOfLoops));
    }
    _state = kLASStateLoaded;
}

void FSLongAudioSource::play() {
    if (!enabled_) return;
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

void FSLongAudioSource::stop() {
    _paused = false;
    _stopped = true;
    if (_audioSourcePlayer) _audioSourcePlayer->stop();
}

void FSLongAudioSource::pause() {
    _paused = true;
    if (_audioSourcePlayer) _audioSourcePlayer->pause();
}

void FSLongAudioSource::rewind() {
    _paused = false;
    if (_audioSourcePlayer) {
        _audioSourcePlayer->setCurrentTime(0);
        _audioSourcePlayer->play();
    }
    _stopped = false;
}

void FSLongAudioSource::resume() {
    // After stop this does nothing until play or rewind has cleared the flag.
    if (_stopped) return;
    _paused = false;
    if (_audioSourcePlayer) _audioSourcePlayer->play();
}

bool FSLongAudioSource::isPlaying() const {
    return _state != kLASStateInitial && _audioSourcePlayer && _audioSourcePlayer->isPlaying();
}

void FSLongAudioSource::setVolume(float newVolume) {
    _volume = newVolume;
    // While muted the new volume is only stored; setMute(false) hands it to the player later.
    if (_state != kLASStateInitial && !mute_ && _audioSourcePlayer) _audioSourcePlayer->setVolume(newVolume);
}

void FSLongAudioSource::setNumberOfLoops(long long loops) {
    if (_audioSourcePlayer) _audioSourcePlayer->setNumberOfLoops(static_cast<long>(loops));
    _numberOfLoops = loops;
}

void FSLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (_audioSourcePlayer) _audioSourcePlayer->setVolume(muteValue ? 0.0f : _volume);
    mute_ = muteValue;
}

void FSLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling again does not restart the sound; that takes a new call to play.
    if (!enabledValue) {
        pause();
        if (_audioSourcePlayer) _audioSourcePlayer->setCurrentTime(0);
    }
}

void FSLongAudioSource::audioPlayerDidFinishPlaying(host::AudioPlayer& player, bool successfully) {
    if (_delegate) _delegate->cdAudioSourceDidFinishPlaying(this);
}

void FSLongAudioSource::audioPlayerBeginInterruption(host::AudioPlayer& player) {}

void FSLongAudioSource::audioPlayerEndInterruption(host::AudioPlayer& player) {
    // Background music comes back only if the audio manager still wants it played; other sources
    // skip that question.
    if (_backgroundMusic && !FSAudioManager::sharedManager()->willPlayBackgroundMusic()) return;
    player.play();
}

}  // namespace fern
