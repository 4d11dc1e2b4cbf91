#include "host/app/DisplayLink.h"

#include "host/app/RunLoop.h"

namespace host {

std::shared_ptr<DisplayLink> DisplayLink::create(Target target) {
    return std::make_shared<DisplayLink>(std::move(target));
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (!_valid) return;
    if (_loop && _loop != &loop) _loop->remove(this);
    _loop = &loop;
    loop.add(shared_from_this());
}

void DisplayLink::invalidate() {
    if (!_valid) return;
    _valid = false;
    // The target may be running this call; it is let go of once it has returned.
    if (!_calling) _target = nullptr;
    if (_loop) {
        RunLoop* loop = _loop;
        _loop = nullptr;
        loop->remove(this);  // may drop the loop's reference last; nothing of `this` is used after it
    }
}

void DisplayLink::step() {
    if (!_valid) return;
    const int interval = _frameInterval > 0 ? _frameInterval : 1;
    if (++_refreshesSinceCall < interval) return;
    _refreshesSinceCall = 0;
    _calling = true;
    _target(*this);
    _calling = false;
    if (!_valid) _target = nullptr;
}

}  // namespace host
