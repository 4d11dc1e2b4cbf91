#include "audio/ios/FSLongAudioSource.h"

#include "audio/ios/FSAudioManager.h"
#include "audio/ios/FSUtilities.h"

namespace fern {

bool FSLongAudioSource::init() {
    state_ = kLASStateInitial;
    volume_ = 1.0f;
    mute_ = false;
    enabled_ = true;
    paused_ = false;
    stopped_ = false;
    return true;
}

FSLongAudioSource::~FSLongAudioSource() {
    if (audioSourcePlayer_) audioSourcePlayer_->setDelegate(nullptr);
}

void FSLongAudioSource::load(const std::string& filePath) {
    if (state_ == kLASStateLoaded && filePath == audioSourceFilePath_) {
        // Reloading must not start a file nobody asked to play.
        const bool wasPlaying = isPlaying();
        pause();
        if (wasPlaying) {
            rewind();
        } else {
            paused_ = false;
            stopped_ = false;
            if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
        }
    } else {
        if (state_ == kLASStateLoaded) {
            audioSourceFilePath_.clear();
            audioSourcePlayer_.reset();
        }
        audioSourceFilePath_ = filePath;
        const std::string path = FSUtilities::fullPathFromRelativePath(audioSourceFilePath_);
        // The empty path of a name nobody could find opens nothing; the name was logged where it was known.
        if (!path.empty()) audioSourcePlayer_ = host::AudioPlayer::create(path);
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        }
    }
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setVolume(audibleVolume());
        audioSourcePlayer_->setNumberOfLoops(static_cast<long>(numberOfLoops_));
    }
    state_ = kLASStateLoaded;
}

void FSLongAudioSource::play() {
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void FSLongAudioSource::stop() {
    paused_ = false;
    stopped_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void FSLongAudioSource::pause() {
    paused_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void FSLongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setCurrentTime(0);
        audioSourcePlayer_->play();
    }
    stopped_ = false;
}

void FSLongAudioSource::resume() {
    if (stopped_) return;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool FSLongAudioSource::isPlaying() const {
    return state_ != kLASStateInitial && audioSourcePlayer_ && audioSourcePlayer_->isPlaying();
}

void FSLongAudioSource::setVolume(float newVolume) {
    volume_ = newVolume;
    if (state_ != kLASStateInitial && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(newVolume);
}

void FSLongAudioSource::setNumberOfLoops(long long loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(static_cast<long>(loops));
    numberOfLoops_ = loops;
}

void FSLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(muteValue ? 0.0f : volume_);
    mute_ = muteValue;
}

void FSLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    if (!enabledValue) {
        pause();
        if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0);
    }
}

void FSLongAudioSource::audioPlayerDidFinishPlaying(host::AudioPlayer& player, bool successfully) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void FSLongAudioSource::audioPlayerBeginInterruption(host::AudioPlayer& player) {}

void FSLongAudioSource::audioPlayerEndInterruption(host::AudioPlayer& player) {
    if (backgroundMusic_ && !FSAudioManager::sharedManager()->willPlayBackgroundMusic()) return;
    player.play();
}

}  // namespace fern
