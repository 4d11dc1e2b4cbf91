/*
 * Ties the device profile's screen to a single SDL window. Size and scale are read from the
 * current device at each call, while the window gets its size in startVideo, which must run before
 * show() or hasDisplay() can have an effect. The window starts hidden, and only a driver with a
 * real display lets show() reveal it.
 */
#include "host/views/Screen.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/app/Device.h"
#include "host/app/Log.h"

namespace host {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    return {{0, 0}, Device::current().screenPoints};
}

double Screen::scale() const {
    return Device::current().scale;
}

bool Screen::startVideo() {
    // The flag is set before anything is tried, so a failed start is not repeated: later calls
    // return false until the launch step clears it.
    if (_videoStarted) return _window != nullptr;
    _videoStarted = true;
    if (_window) {
        // Started before a reset: the window takes the size of the device now.
        const Size size = bounds().size;
        SDL_SetWindowSize(_window, static_cast<int>(std::lround(size.width)),
                          static_cast<int>(std::lround(size.height)));
        return true;
    }

    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        // Chosen only when the environment names neither a driver nor an X11 or Wayland display.
        // SDL reads the driver hints as video starts, so they come before SDL_InitSubSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // OpenGL ES through EGL on every driver; touches arrive as touches only, never also as mouse events.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("host: cannot start video: %s", SDL_GetError());
        return false;
    }

    // Frames are drawn into the layer's own render buffers, so the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // SDL applies these attributes when it creates the window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    const Size size = bounds().size;
    _window = SDL_CreateWindow(Device::current().model.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, static_cast<int>(std::lround(size.width)),
                               static_cast<int>(std::lround(size.height)),
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        log("host: cannot create the screen's window: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Clears only the flag. With a window kept, the next startVideo just resizes it; after a failed
// start there is none, and the whole start is tried again.
const LaunchStepRegistration Screen::s_launchStep(LaunchStep::SCREEN, [] { main()._videoStarted = false; });

bool Screen::hasDisplay() const {
    if (!_window) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void Screen::show() {
    if (hasDisplay()) SDL_ShowWindow(_window);
}

Point Screen::pointFromWindow(double x, double y) const {
    const Size size = bounds().size;
    int width = 0;
    int height = 0;
    if (_window) SDL_GetWindowSize(_window, &width, &height);
    // Also avoids dividing by zero. Otherwise each axis scales alone: on a 320-point-wide screen
    // in a window 640 wide, x = 100 becomes 100 * 320 / 640 = 50.
    if (width <= 0 || height <= 0) return {x, y};
    return {x * size.width / width, y * size.height / height};
}

}  // namespace host
