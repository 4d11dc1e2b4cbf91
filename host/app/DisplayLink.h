#pragma once

#include <functional>
#include <memory>

namespace host {

class RunLoop;

// Calls its target once every `frameInterval` display refreshes, on the main thread. A frame interval
// of 0 or less counts as 1 (every refresh).
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Target = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Target target);

    int frameInterval() const { return _frameInterval; }
    void setFrameInterval(int interval) { _frameInterval = interval; }

    // Installs the link; the run loop keeps it until `invalidate`.
    void addToRunLoop(RunLoop& loop);
    // Stops the calls, takes the link off its run loop and lets go of the target. Safe from inside the
    // target's own call.
    void invalidate();
    bool isValid() const { return _valid; }

    // One display refresh: calls the target when this refresh completes a frame interval.
    void step();

    explicit DisplayLink(Target target) : _target(std::move(target)) {}

private:
    Target _target;
    int _frameInterval = 1;
    int _refreshesSinceCall = 0;
    RunLoop* _loop = nullptr;
    bool _valid = true;
    bool _calling = false;
};

}  // namespace host
