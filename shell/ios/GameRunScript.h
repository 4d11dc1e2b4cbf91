#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/DisplayLink.h"
#include "host/app/ManualClock.h"
#include "host/views/Geometry.h"
#include "math/Vec2.h"
#include "shell/ios/FrameCpuLog.h"

// A run of the game with nobody at the screen: it writes the title scene to "title.png", starts a game
// with a tap, drags the role and lets it jump, writes that moment to "play.png" and the result after the
// missed jump to "result.png", and ends the run after the given number of frames (and not before the
// script is through). Touches go in as the platform's finger events, so they take the way a player's do.
// Such a run is the same on every machine and every time: it steps time by whole frames (the process's
// clock is a manual one that moves 1/60 s a frame) and the game draws its random numbers from fixed
// sequences, so the boss flies the same way and the jump misses it.
class GameRunScript {
public:
    struct Options {
        // Frames before the run ends; 0 runs until the window is closed.
        int frames = 0;
        // Where the screenshots go; empty for none (and then no scripted play).
        std::string screenshotDirectory;
        // Log the system clock once the engine has drawn its first frame, for timing the launch from outside.
        bool logFirstFrame = false;
        // Log each frame's main-thread CPU time with what the game was doing (FrameCpuLog).
        bool logFrameCpu = false;
    };

    // "--frames N", "--screenshots DIR", "--log-first-frame" and "--log-frame-cpu"; other arguments are
    // left to the platform.
    static Options parseArguments(int argc, char** argv);

    // With a screenshot folder, takes over the process's clock and the game's random sources: make it
    // before the application runs.
    explicit GameRunScript(Options options);
    // Follows the main loop from now on: call once the engine's display link runs, so each of this
    // script's frames comes after the engine has drawn.
    void start();

    int framesSeen() const { return _frame; }
    bool screenshotsWritten() const { return _screenshotsWritten == 3; }

    // Where a point of the game's design canvas is on the screen, in points.
    static host::Point screenPointForDesignPoint(const fern::Vec2& point);
    enum class TouchPhase { Began, Moved, Ended };
    // Queues a platform finger event at that design point for the next pass of the run loop.
    static void touch(TouchPhase phase, const fern::Vec2& designPoint);
    // Writes the engine view's current frame as an RGBA PNG, with the platform's views (the banner, an
    // interstitial) as they were drawn over it when the frame was presented; false (logged) when it cannot.
    static bool writeFramePNG(const std::string& path);

private:
    void onFrame();
    void screenshot(const char* name);

    struct Step {
        double delay;
        const char* what;
        std::function<void()> action;
    };

    Options _options;
    std::vector<Step> _steps;
    size_t _nextStep = 0;
    double _lastStepSeconds = 0;
    std::shared_ptr<host::DisplayLink> _link;
    std::unique_ptr<host::ManualClock> _clock;
    int _frame = 0;
    int _screenshotsWritten = 0;
    bool _firstFrameLogged = false;
    std::unique_ptr<FrameCpuLog> _frameCpuLog;
};
