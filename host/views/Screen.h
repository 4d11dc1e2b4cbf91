#pragma once

#include "host/app/LaunchRegistry.h"
#include "host/views/Geometry.h"

struct SDL_Window;

namespace host {

// The device's screen. Its size and scale come from the device profile; on this machine it is one SDL
// window of the screen's size in points, which carries the GL contexts and shows the presented frames.
// With no display (or SDL_VIDEODRIVER=offscreen) that window is offscreen and nothing is shown.
class Screen {
public:
    static Screen& main();

    Rect bounds() const;  // in points, origin (0, 0)
    double scale() const;

    // Starts SDL video and creates the screen's window, once; false (logged) when that fails.
    bool startVideo();
    // The screen's window; null before `startVideo` or when it failed.
    SDL_Window* sdlWindow() const { return _window; }
    // Whether frames and opened URLs reach a real display.
    bool hasDisplay() const;
    void show();

    // Converts a position in the SDL window's coordinates into screen points (the window may have been
    // resized by the user).
    Point pointFromWindow(double x, double y) const;

private:
    // Back to a new process: the next `startVideo` sizes the window to the device then. The window itself
    // stays, with SDL video and the GL library it loaded: their start is the slow part, and unloading the
    // driver leaves what it allocated behind.
    static const LaunchStepRegistration s_launchStep;

    Screen() = default;

    bool _videoStarted = false;
    SDL_Window* _window = nullptr;
};

}  // namespace host
