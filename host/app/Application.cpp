#include "host/app/Application.h"

#include <SDL.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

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

// Waits for the opener to end, so that it leaves no zombie behind, and says when it failed.
void reapWhenEnded(pid_t pid, std::string opener) {
    std::thread([pid, opener = std::move(opener)] {
        int status = 0;
        pid_t ended;
        do {
            ended = waitpid(pid, &status, 0);
        } while (ended < 0 && errno == EINTR);
        if (ended == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log("host: %s could not open the link (status %d)", opener.c_str(), WEXITSTATUS(status));
    }).detach();
}

// Starts `opener url` and answers whether it started (0) or the error number. posix_spawn shares the
// game's memory until the exec: a fork would mark every page of the game copy-on-write, and the frames
// after it would fault each page they write in again. The opener gets the standard output and error
// and nothing else of ours: its input is /dev/null, every other descriptor is closed, its signals are
// unblocked and handled by default (the game ignores SIGXFSZ), and it leads its own session, so a
// Ctrl-C meant for the game does not end the browser it starts.
int spawnOpener(const std::string& opener, const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    std::string program = opener;
    std::string argument = url;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) reapWhenEnded(pid, opener);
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
            const int error = spawnOpener(opener.empty() ? "xdg-open" : opener, url);
            if (error != 0) {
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

}  // namespace host
