#include "host/app/Application.h"

#include <SDL.h>

#include <cctype>
#include <csignal>
#include <cstring>

#include "host/app/Device.h"
#include "host/input/GameControllers.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"
#include "host/input/TextInput.h"
#include "host/views/Window.h"

namespace host {

namespace {

void selectDeviceFromArguments(int argc, char** argv) {
    static const char flag[] = "--device";
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, flag) == 0 && i + 1 < argc) {
            Device::select(argv[++i]);
        } else if (std::strncmp(arg, flag, sizeof flag - 1) == 0 && arg[sizeof flag - 1] == '=') {
            Device::select(arg + sizeof flag);
        }
    }
}

bool isAbsoluteURL(const std::string& url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Characters a URL never holds unescaped: spaces, controls, non-ASCII bytes and RFC 3986's excluded set.
    for (const unsigned char c : url) {
        if (c <= ' ' || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) return false;
    }
    return true;
}

}  // namespace

Application& Application::shared() {
    static Application application;
    return application;
}

int Application::run(int argc, char** argv, ApplicationDelegate& delegate) {
    // A write past the file-size limit then fails with EFBIG, which the writer logs, instead of ending
    // the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    selectDeviceFromArguments(argc, argv);
    if (!Screen::main().startVideo()) return 1;
    // Without controller support the game still runs; it only hears of no controllers.
    GameControllers::shared().start();
    _delegate = &delegate;
    delegate.didFinishLaunching(*this);
    RunLoop::main().run();
    _delegate = nullptr;
    return 0;
}

void Application::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            RunLoop::main().stop();
            return;
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            return;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            return;
        case SDL_WINDOWEVENT:
            // On a desktop, a minimised window is an application in the background.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) enterBackground();
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) enterForeground();
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (Window* window = Window::keyWindow()) window->handleTouchEvent(event);
            return;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYDOWN:
            TextInput::shared().handleEvent(event);
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            GameControllers::shared().handleEvent(event);
            return;
        default:
            return;
    }
}

void Application::enterBackground() {
    if (_inBackground) return;
    _inBackground = true;
    if (Window* window = Window::keyWindow()) window->cancelAllTouches();
    if (_delegate) _delegate->didEnterBackground(*this);
}

void Application::enterForeground() {
    if (!_inBackground) return;
    _inBackground = false;
    if (_delegate) _delegate->willEnterForeground(*this);
}

bool Application::openURL(const std::string& url) {
    if (!isAbsoluteURL(url)) {
        log("host: not a URL to open: \"%s\"", printable(url, 200).c_str());
        return false;
    }
    _openedURLs.push_back(url);
    if (_urlOpenAnswer) return _urlOpenAnswer(url);
    if (!Screen::main().hasDisplay()) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("host: cannot open \"%s\": %s", printable(url, 200).c_str(), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace host
