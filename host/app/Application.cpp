#include "host/app/Application.h"

#include <SDL.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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

// Starts `opener url` and answers 0 with its process in `pid`, or the error number. posix_spawn shares
// the game's memory until the exec: a fork would mark every page of the game copy-on-write, and the frames
// after it would fault each page they write in again. The opener gets nothing of ours: its input and
// output are /dev/null (a reader of the game's output sees its end when the game ends, however long the
// opener lives), every other descriptor is closed, its signals are unblocked and handled by default (the
// game ignores SIGXFSZ), and it leads its own session, so a Ctrl-C meant for the game does not end the
// browser it starts.
int spawnOpener(const std::string& opener, const std::string& url, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (const int error = posix_spawn_file_actions_init(&actions)) return error;
    if (const int error = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // Each step may fail for want of memory; the opener then does not start, rather than start with the
    // game's descriptors.
    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!error) error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!error) error = posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (!error) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (!error) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (!error) {
        error = posix_spawnattr_setflags(&attributes,
                                         POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    if (!error) {
        std::string program = opener;
        std::string argument = url;
        char* const argv[] = {program.data(), argument.data(), nullptr};
        error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace

Application& Application::shared() {
    static Application application;
    return application;
}

const LaunchStepRegistration Application::s_launchStep(LaunchStep::APPLICATION,
                                                       [] { shared() = Application(); });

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
    bool opened = true;
    if (_urlOpenAnswer) {
        opened = _urlOpenAnswer(url);
    } else {
        const char* named = std::getenv("FERN_URL_OPENER");
        const std::string opener = named && *named ? named : "";
        if (!opener.empty() || Screen::main().hasDisplay()) {
            const std::string program = opener.empty() ? "xdg-open" : opener;
            pid_t pid = 0;
            const int error = spawnOpener(program, url, pid);
            if (error == 0) {
                _openers.push_back({pid, program});
            } else {
                log("host: cannot open \"%s\": %s", printable(url, 200).c_str(), std::strerror(error));
                opened = false;
            }
        }
    }
    // On the phone the game has left the screen by now; here the window may keep the focus (offscreen,
    // no handler, a browser opened behind it), so it is deaf for a while instead: long enough for a
    // double tap and for a browser to come up, short enough that a tap after a link that went nowhere
    // lands.
    if (opened) {
        if (Window* window = Window::keyWindow()) window->ignoreTouchesFor(kLinkOpeningSeconds);
    }
    return opened;
}

void Application::reapOpeners() {
    const auto ended = [](const Opener& opener) {
        int status = 0;
        const pid_t answer = waitpid(opener.pid, &status, WNOHANG);
        if (answer == 0 || (answer < 0 && errno == EINTR)) return false;
        if (answer == opener.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log("host: %s could not open the link (status %d)", opener.program.c_str(), WEXITSTATUS(status));
        // Ended, or no longer ours to wait for.
        return true;
    };
    _openers.erase(std::remove_if(_openers.begin(), _openers.end(), ended), _openers.end());
}

}  // namespace host
