#pragma once

#include <ctime>
#include <string>
#include <vector>

// The main thread's CPU time in each pass of the run loop (events, the main queue, timers, the engine's
// frame and its swap), logged one line a frame with what the game was doing then: the running scene,
// what the platform shows over it, the in-house interstitials that became ready or were shown, and the
// script's step that led into the frame. bench/frame_stalls.sh reads these lines to find the frames
// that stall.
class FrameCpuLog {
public:
    // The first frame is counted from here.
    void start();
    // Logs the frame that has just been drawn.
    void frameDrawn(int frame);
    // Adds to the next frame's line (the script's step, whose effects come in the next pass).
    void noteForNextFrame(const std::string& note);
    // What the caller did since `frameDrawn` (writing a screenshot, say) is not counted.
    void resume();

private:
    void noteChanges();

    timespec _counted{};
    long _faults = 0;
    // What the line of the frame under way will add to the scene.
    std::vector<std::string> _notes;
    std::string _scene;
    std::string _presented;
    std::vector<bool> _interstitialsReady;
};
