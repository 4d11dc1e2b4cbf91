/*
 * Plays a video in a native movie view placed over the GL view and passes playback changes to the
 * owning video player as events. setURL builds a fresh player and subscribes to its notifications,
 * which come back through videoFinished and playStateChange. Frame and aspect setting are kept in
 * members, so they may be given before a player exists and survive its replacement. Seeking,
 * visibility and full screen act on the current player alone and are dropped when there is none.
 */
#include "ui/ios/UIVideoViewWrapperIos.h"

#include <cassert>

#include "base/Director.h"
#include "host/app/Log.h"
#include "host/app/NotificationCenter.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"

namespace {

FernEAGLView* directorEAGLView() {
    fern::GLView* glView = fern::Director::getInstance()->getOpenGLView();
    return glView ? static_cast<FernEAGLView*>(glView->getEAGLView()) : nullptr;
}

host::MovieScalingMode scalingModeFor(bool keepRatio) {
    return keepRatio ? host::MovieScalingMode::AspectFit : host::MovieScalingMode::Fill;
}

// Dereferences the owner unchecked, so callers make sure that it is set.
void sendEvent(fern::ui::VideoPlayer* owner, fern::ui::VideoPlayer::EventType event) {
    owner->onPlayEvent(static_cast<int>(event));
}

}  // namespace

UIVideoViewWrapperIos::UIVideoViewWrapperIos(fern::ui::VideoPlayer* videoPlayer)
    : _videoPlayer(videoPlayer) {}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    // Released while _videoPlayer is still set, because playStateChange requires an owner.
    releaseMoviePlayer();
    _videoPlayer = nullptr;
}

void UIVideoViewWrapperIos::releaseMoviePlayer() {
    if (!_moviePlayer) return;
    // Unsubscribing comes first, so the stop() below does not send the owner a STOPPED event for a
    // player that is being thrown away.
    host::NotificationCenter::defaultCenter().removeObserver(this);
    _moviePlayer->stop();
    // The view belongs to the player, so it leaves the view tree before the player is destroyed.
    _moviePlayer->view().removeFromSuperview();
    _moviePlayer.reset();
}

void UIVideoViewWrapperIos::setURL(int videoSource, const std::string& videoUrl) {
    // The old player and its subscriptions go first, so at most one player is attached and
    // observed at a time.
    releaseMoviePlayer();

    if (videoSource == kSourceURL) {
        std::optional<host::Url> url = host::Url::URLWithString(videoUrl);
        // A malformed address is logged, and the player is still created, holding no URL.
        if (!url)
            host::log("UIVideoViewWrapperIos: the stream address \"%s\" is malformed", videoUrl.c_str());
        _moviePlayer = std::make_unique<host::MoviePlayer>(std::move(url));
        _moviePlayer->setMovieSourceType(host::MovieSourceType::Streaming);
    } else {
        // Source values other than kSourceURL are treated as a local file path.
        _moviePlayer = std::make_unique<host::MoviePlayer>(host::Url::fileURLWithPath(videoUrl));
        _moviePlayer->setMovieSourceType(host::MovieSourceType::File);
    }
    _moviePlayer->setAllowsAirPlay(false);
    _moviePlayer->setControlStyle(host::MovieControlStyle::Embedded);
    _moviePlayer->view().setUserInteractionEnabled(true);

    _moviePlayer->backgroundView().setBackgroundColor(host::Color::clear());
    _moviePlayer->view().setBackgroundColor(host::Color::clear());
    for (host::View* subview : _moviePlayer->view().subviews())
        subview->setBackgroundColor(host::Color::clear());

    // Applies a ratio choice that may have been made before this player existed.
    _moviePlayer->setScalingMode(scalingModeFor(_keepRatioEnabled));

    if (FernEAGLView* eaglView = directorEAGLView()) eaglView->addSubview(_moviePlayer->view());

    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    // Passing the player as the sender limits both subscriptions to its own notifications, so
    // another movie player's changes do not reach this owner.
    center.addObserver(
        this, host::MoviePlayer::kPlaybackDidFinishNotification,
        [this](const host::Notification& notification) { videoFinished(notification); }, _moviePlayer.get());
    center.addObserver(
        this, host::MoviePlayer::kPlaybackStateDidChangeNotification,
        [this](const host::Notification&) { playStateChange(); }, _moviePlayer.get());
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    // Without a player the numbers are just stored, and play() applies them later.
    if (_moviePlayer)
        _moviePlayer->view().setFrame({{double(_left), double(_top)}, {double(_width), double(_height)}});
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer) _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const {
    return _moviePlayer && _moviePlayer->isFullscreen();
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (_moviePlayer) _moviePlayer->setCurrentPlaybackTime(seconds);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (_moviePlayer) _moviePlayer->view().setHidden(!visible);
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatioEnabled = enabled;
    if (_moviePlayer) _moviePlayer->setScalingMode(scalingModeFor(enabled));
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer) return;
    // setURL does not position the new view, so the stored frame is applied here before playback
    // starts.
    _moviePlayer->view().setFrame({{double(_left), double(_top)}, {double(_width), double(_height)}});
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer) _moviePlayer->pause();
}

void UIVideoViewWrapperIos::resume() {
    // Restarts a paused player only; after stop() this does nothing and play() is needed.
    if (_moviePlayer && _moviePlayer->playbackState() == host::MoviePlaybackState::Paused)
        _moviePlayer->play();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer) _moviePlayer->stop();
}

void UIVideoViewWrapperIos::videoFinished(const host::Notification&) {
    // A finish notification that arrives in the Stopped state is not a completion; playStateChange
    // reports that state as STOPPED.
    if (_videoPlayer && _moviePlayer->playbackState() != host::MoviePlaybackState::Stopped) {
        sendEvent(_videoPlayer, fern::ui::VideoPlayer::EventType::COMPLETED);
    }
}

void UIVideoViewWrapperIos::playStateChange() {
    // The owner outlives the player it is told about.
    assert(_videoPlayer);
    switch (_moviePlayer->playbackState()) {
        case host::MoviePlaybackState::Stopped:
            sendEvent(_videoPlayer, fern::ui::VideoPlayer::EventType::STOPPED);
            break;
        case host::MoviePlaybackState::Playing:
            sendEvent(_videoPlayer, fern::ui::VideoPlayer::EventType::PLAYING);
            break;
        case host::MoviePlaybackState::Paused:
            sendEvent(_videoPlayer, fern::ui::VideoPlayer::EventType::PAUSED);
            break;
        // Other playback states produce no event for the owner.
        default:
            break;
    }
}
