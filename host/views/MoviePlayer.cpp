#include "host/views/MoviePlayer.h"

#include <filesystem>

#include "host/app/NotificationCenter.h"
#include "host/app/RunLoop.h"
#include "host/net/UrlTransfer.h"

namespace host {

namespace {

// How long a stream's server may take to answer the reachability check.
constexpr double kStreamProbeTimeoutSeconds = 10;

}  // namespace

MoviePlayer::MoviePlayer(std::optional<Url> contentURL)
    : contentURL_(std::move(contentURL)), self_(std::make_shared<MoviePlayer*>(this)) {
    view_.addSubview(pictureView_);
}

MoviePlayer::~MoviePlayer() {
    self_.reset();
    if (probe_) probe_->cancel();
}

void MoviePlayer::play() {
    if (playbackState_ == MoviePlaybackState::Playing) return;
    setPlaybackState(MoviePlaybackState::Playing);
    if (loadable_ != true && !loading_) startLoading();
}

void MoviePlayer::pause() {
    if (playbackState_ == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Paused);
}

void MoviePlayer::stop() {
    if (playbackState_ == MoviePlaybackState::Stopped) return;
    setPlaybackState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::UserExited);
}

void MoviePlayer::endPlayback() {
    if (playbackState_ == MoviePlaybackState::Stopped) return;
    if (playbackState_ == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Paused);
    postFinish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayer::setPlaybackState(MoviePlaybackState state) {
    playbackState_ = state;
    NotificationCenter::defaultCenter().post(kPlaybackStateDidChangeNotification, this);
}

void MoviePlayer::postFinish(MovieFinishReason reason) {
    NotificationCenter::defaultCenter().post(kPlaybackDidFinishNotification, this,
                                             {{kPlaybackDidFinishReasonUserInfoKey, static_cast<int>(reason)}});
}

void MoviePlayer::startLoading() {
    loading_ = true;
    std::weak_ptr<MoviePlayer*> self = self_;
    auto answer = [self](bool success) {
        dispatchMain([self, success] {
            if (auto player = self.lock()) (*player)->loaded(success);
        });
    };
    if (contentURL_ && contentURL_->isFileURL()) {
        std::error_code error;
        answer(std::filesystem::is_regular_file(contentURL_->path(), error));
        return;
    }
    const std::string scheme = contentURL_ ? contentURL_->scheme() : std::string();
    if (scheme != "http" && scheme != "https") {
        answer(false);
        return;
    }
    UrlTransfer::Settings settings;
    settings.request = UrlRequest(contentURL_->absoluteString(), kStreamProbeTimeoutSeconds);
    settings.connectOnly = true;
    UrlTransfer::Handlers handlers;
    handlers.complete = [answer](const std::optional<Error>& error) { answer(!error); };
    probe_ = UrlTransfer::start(std::move(settings), std::move(handlers));
}

void MoviePlayer::loaded(bool success) {
    loading_ = false;
    probe_.reset();
    loadable_ = success;
    if (success) return;
    if (playbackState_ != MoviePlaybackState::Stopped) setPlaybackState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::PlaybackError);
}

}  // namespace host
