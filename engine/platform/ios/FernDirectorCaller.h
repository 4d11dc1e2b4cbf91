#pragma once

#include <memory>

namespace host {
class DisplayLink;
}

namespace fern {

// Turns display refreshes into frames: a display link on the main run loop calls the director's main
// loop once every `interval` refreshes.
class FernDirectorCaller {
public:
    static FernDirectorCaller* sharedDirectorCaller();
    // Stops the main loop and forgets the shared caller.
    static void destroy();

    // Installs a new display link at the current interval, replacing any running one.
    void startMainLoop();
    void stopMainLoop();
    // Whole refreshes per frame, truncated: 1/60 s gives 1, 0.25 s gives 15, less than 1/60 s gives 0,
    // which the display link treats as every refresh. Reinstalls the display link.
    void setAnimationInterval(double seconds);

    // One frame, from the display link.
    void doCaller(host::DisplayLink& sender);

    int interval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }

private:
    FernDirectorCaller() = default;
    ~FernDirectorCaller();

    // Every refresh until an animation interval is set.
    int _interval = 1;
    std::shared_ptr<host::DisplayLink> _displayLink;
};

}  // namespace fern
