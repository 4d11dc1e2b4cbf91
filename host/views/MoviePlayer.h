#pragma once

#include <memory>
#include <optional>

#include "host/net/Url.h"
#include "host/views/View.h"

namespace host {

class UrlTransfer;

// The platform's values for a movie player's settings and states.
enum class MovieSourceType { Unknown = 0, File = 1, Streaming = 2 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MoviePlaybackState {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5
};
enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

// A movie player with the platform's state machine and notifications; nothing is decoded. Whether the
// content loads is decided when playing first asks for it, on the main queue: a file URL loads when the
// file exists, a stream when its server can be reached. A load that fails stops the player and finishes
// it with an error. Each change of state is posted under kPlaybackStateDidChangeNotification, each end
// of playback under kPlaybackDidFinishNotification (its reason under
// kPlaybackDidFinishReasonUserInfoKey), both with the player as sender, on the default centre.
class MoviePlayer {
public:
    static constexpr const char* kPlaybackStateDidChangeNotification =
        "MPMoviePlayerPlaybackStateDidChangeNotification";
    static constexpr const char* kPlaybackDidFinishNotification =
        "MPMoviePlayerPlaybackDidFinishNotification";
    static constexpr const char* kPlaybackDidFinishReasonUserInfoKey =
        "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

    // Without content (the platform's answer to a malformed address) the player never loads.
    explicit MoviePlayer(std::optional<Url> contentURL);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    const std::optional<Url>& contentURL() const { return _contentURL; }
    MovieSourceType movieSourceType() const { return _movieSourceType; }
    void setMovieSourceType(MovieSourceType type) { _movieSourceType = type; }
    bool allowsAirPlay() const { return _allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { _allowsAirPlay = allows; }
    MovieControlStyle controlStyle() const { return _controlStyle; }
    void setControlStyle(MovieControlStyle style) { _controlStyle = style; }
    MovieScalingMode scalingMode() const { return _scalingMode; }
    void setScalingMode(MovieScalingMode mode) { _scalingMode = mode; }
    bool isFullscreen() const { return _fullscreen; }
    void setFullscreen(bool fullscreen, bool animated) { _fullscreen = fullscreen; }
    double currentPlaybackTime() const { return _currentPlaybackTime; }
    void setCurrentPlaybackTime(double seconds) { _currentPlaybackTime = seconds; }
    MoviePlaybackState playbackState() const { return _playbackState; }

    // The movie's view, holding the picture's view; the background view lies behind the picture.
    View& view() { return _view; }
    View& backgroundView() { return _backgroundView; }

    void play();
    void pause();
    void stop();
    // The movie reaching its end: playing pauses, then playback finishes.
    void endPlayback();

    // Whether the content was found loadable; none before playing asked.
    std::optional<bool> isLoadable() const { return _loadable; }

private:
    void setPlaybackState(MoviePlaybackState state);
    void postFinish(MovieFinishReason reason);
    void startLoading();
    void loaded(bool success);

    std::optional<Url> _contentURL;
    MovieSourceType _movieSourceType = MovieSourceType::Unknown;
    bool _allowsAirPlay = true;
    MovieControlStyle _controlStyle = MovieControlStyle::Embedded;
    MovieScalingMode _scalingMode = MovieScalingMode::AspectFit;
    bool _fullscreen = false;
    double _currentPlaybackTime = 0;
    MoviePlaybackState _playbackState = MoviePlaybackState::Stopped;
    View _view;
    View _backgroundView;
    View _pictureView;
    std::optional<bool> _loadable;
    bool _loading = false;
    std::shared_ptr<UrlTransfer> _probe;
    // Lets the transfer thread's answer find out that the player is gone.
    std::shared_ptr<MoviePlayer*> _self;
};

}  // namespace host
