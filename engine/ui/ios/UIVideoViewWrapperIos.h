#pragma once

#include <memory>
#include <string>

#include "host/views/MoviePlayer.h"
#include "host/app/NotificationCenter.h"

namespace fern {
namespace ui {

// The engine-side owner of a video view, as its platform side reports to it.
class VideoPlayer {
public:
    // What the player's state became.
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };

    virtual ~VideoPlayer() = default;
    virtual void onPlayEvent(int event) = 0;
};

}  // namespace ui
}  // namespace fern

// The platform side of the engine's video player: one platform movie player, replaced with each new
// source, whose view lies over the GL surface view at the stored frame, and whose state changes reach
// the owner as event codes. The owner is not retained: it must outlive the wrapper's movie player.
class UIVideoViewWrapperIos {
public:
    // Source kinds for setURL.
    static constexpr int kSourceFile = 0;
    static constexpr int kSourceURL = 1;

    explicit UIVideoViewWrapperIos(fern::ui::VideoPlayer* videoPlayer);
    ~UIVideoViewWrapperIos();
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    // None until the first source is set.
    host::MoviePlayer* moviePlayer() const { return _moviePlayer.get(); }

    // Kind 1 is a network stream at the URL `videoUrl`; any other kind a local file at the path.
    void setURL(int videoSource, const std::string& videoUrl);
    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void play();
    void pause();
    void resume();
    void stop();

    void videoFinished(const host::Notification& notification);
    void playStateChange();

private:
    void releaseMoviePlayer();

    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
    fern::ui::VideoPlayer* _videoPlayer;
    std::unique_ptr<host::MoviePlayer> _moviePlayer;
};
