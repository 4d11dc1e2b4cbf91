#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "host/app/LaunchRegistry.h"

union SDL_Event;

namespace host {

// The notifications the application posts about its own state.
constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

class Application;

// The application's own code, told of the application's life.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void didFinishLaunching(Application& application) = 0;
    virtual void didEnterBackground(Application& application) {}
    virtual void willEnterForeground(Application& application) {}
};

// The process's application: starts the screen and the game controllers, launches the delegate and runs the
// main run loop; turns SDL's events into touches, typing, controller connections, background and
// foreground changes and the end of the run; opens URLs. Also keeps the status bar's orientation
// (portrait unless set) and whether the status bar is hidden (there is none to draw on this machine).
class Application {
public:
    static Application& shared();

    // Ignores SIGXFSZ (writes past the file-size limit fail instead), selects the device from
    // "--device NAME" / "--device=NAME", starts video, calls the delegate's
    // didFinishLaunching and runs the main run loop until the user quits or the loop is stopped.
    // Answers the process's exit status: 1 when video cannot start, else 0.
    int run(int argc, char** argv, ApplicationDelegate& delegate);

    void handleEvent(const SDL_Event& event);
    bool isInBackground() const { return _inBackground; }

    // Hands `url` to the program that opens links: the one FERN_URL_OPENER names (a test's harmless
    // program, say), else xdg-open when there is a display; without either it is only recorded. The
    // program is started without copying the process, with the URL as its one argument (never through a
    // shell) and /dev/null for its input and output. Answers false for text that is not an absolute URL
    // (a scheme, then only characters a URL may hold unescaped) or when the program cannot be started
    // (that is logged, and the game goes on). Every URL handed on is recorded.
    // A link opened sends the game's screen away: touches that begin in the next kLinkOpeningSeconds
    // reach nothing (a second tap of a double tap opens no second link).
    bool openURL(const std::string& url);
    static constexpr double kLinkOpeningSeconds = 1.0;
    const std::vector<std::string>& openedURLs() const { return _openedURLs; }
    // Collects the openers that have ended, so that none stays a zombie, and logs those that could not
    // open their link; the run loop calls it on each pass.
    void reapOpeners();
    // A scripted answer to URL opening (tests); it replaces the system's handler until cleared.
    void setURLOpenAnswer(std::function<bool(const std::string&)> answer) {
        _urlOpenAnswer = std::move(answer);
    }

    enum class InterfaceOrientation {
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeRight = 3,
        LandscapeLeft = 4,
    };
    InterfaceOrientation statusBarOrientation() const { return _statusBarOrientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { _statusBarOrientation = orientation; }
    bool isStatusBarHidden() const { return _statusBarHidden; }
    void setStatusBarHidden(bool hidden) { _statusBarHidden = hidden; }

private:
    // Back to the application of a new process: no delegate, in the foreground, nothing opened and no
    // scripted answer, the status bar as it starts.
    static const LaunchStepRegistration s_launchStep;

    Application() = default;
    void enterBackground();
    void enterForeground();

    // An opener started and not yet seen to end.
    struct Opener {
        pid_t pid;
        std::string program;
    };

    ApplicationDelegate* _delegate = nullptr;
    bool _inBackground = false;
    std::vector<std::string> _openedURLs;
    std::vector<Opener> _openers;
    std::function<bool(const std::string&)> _urlOpenAnswer;
    InterfaceOrientation _statusBarOrientation = InterfaceOrientation::Portrait;
    bool _statusBarHidden = false;
};

}  // namespace host
