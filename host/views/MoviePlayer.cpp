/*
 * Moves a movie through its states and posts a notification for each change and each finish.
 * play() starts a check of the content until one has succeeded; its answer, from the disk or a
 * transfer, goes through dispatchMain to loaded(), which records it or stops the player with an
 * error. The new state is stored before observers are told, so they read it.
 */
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
    : _contentURL(std::move(contentURL)), _self(std::make_shared<MoviePlayer*>(this)) {
    _view.addSubview(_pictureView);
}

MoviePlayer::~MoviePlayer() {
    // Released before the cancel, so an answer still waiting on the main queue finds its weak
    // pointer expired and does not reach the destroyed player.
    _self.reset();
    if (_probe) _probe->cancel();
}

void MoviePlayer::play() {
    if (_playbackState == MoviePlaybackState::Playing) return;
    setPlaybackState(MoviePlaybackState::Playing);
    // An empty _loadable also differs from true, so a first play and a play after a failed load
    // both start a check; resuming while one is running does not start a second.
    if (_loadable != true && !_loading) startLoading();
}

void MoviePlayer::pause() {
    if (_playbackState == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Paused);
}

void MoviePlayer::stop() {
    if (_playbackState == MoviePlaybackState::Stopped) return;
    setPlaybackState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::UserExited);
}

void MoviePlayer::endPlayback() {
    if (_playbackState == MoviePlaybackState::Stopped) return;
    // The state stays Paused rather than Stopped, so a later stop() still posts its own finish.
    if (_playbackState == MoviePlaybackState::Playing) setPlaybackState(MoviePlaybackState::Paused);
    postFinish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayer::setPlaybackState(MoviePlaybackState state) {
    _playbackState = state;
    NotificationCenter::defaultCenter().post(kPlaybackStateDidChangeNotification, this);
}

void MoviePlayer::postFinish(MovieFinishReason reason) {
    NotificationCenter::defaultCenter().post(
        kPlaybackDidFinishNotification, this,
        {{kPlaybackDidFinishReasonUserInfoKey, static_cast<int>(reason)}});
}

void MoviePlayer::startLoading() {
    _loading = true;
    std::weak_ptr<MoviePlayer*> self = _self;
    auto answer = [self](bool success) {
        dispatchMain([self, success] {
            if (auto player = self.lock()) (*player)->loaded(success);
        });
    };
    if (_contentURL && _contentURL->isFileURL()) {
        std::error_code error;
        answer(std::filesystem::is_regular_file(_contentURL->path(), error));
        return;
    }
    // Missing content gives an empty scheme and is refused below, so _contentURL holds a value
    // where the request is built.
    const std::string scheme = _contentURL ? _contentURL->scheme() : std::string();
    if (scheme != "http" && scheme != "https") {
        answer(false);
        return;
    }
    UrlTransfer::Settings settings;
    settings.request = UrlRequest(_contentURL->absoluteString(), kStreamProbeTimeoutSeconds);
    settings.connectOnly = true;
    UrlTransfer::Handlers handlers;
    handlers.complete = [answer](const std::optional<Error>& error) { answer(!error); };
    _probe = UrlTransfer::start(std::move(settings), std::move(handlers));
}

void MoviePlayer::loaded(bool success) {
    _loading = false;
    _probe.reset();
    _loadable = success;
    if (success) return;
    if (_playbackState != MoviePlaybackState::Stopped) setPlaybackState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::PlaybackError);
}

}  // namespace host
