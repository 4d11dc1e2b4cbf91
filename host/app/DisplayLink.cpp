#include "host/app/DisplayLink.h"

#include "host/app/RunLoop.h"

namespace host {

std::shared_ptr<DisplayLink> DisplayLink::create(Target target) {
    return std::make_shared<DisplayLink>(std::move(target));
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
    if (!valid_) return;
    if (loop_ && loop_ != &loop) loop_->remove(this);
    loop_ = &loop;
    loop.add(shared_from_this());
}

void DisplayLink::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // The target may be running this call; it is let go of once it has returned.
    if (!calling_) target_ = nullptr;
    if (loop_) {
        RunLoop* loop = loop_;
        loop_ = nullptr;
        loop->remove(this);  // may drop the loop's reference last; nothing of `this` is used after it
    }
}

void DisplayLink::step() {
    if (!valid_) return;
    const int interval = frameInterval_ > 0 ? frameInterval_ : 1;
    if (++refreshesSinceCall_ < interval) return;
    refreshesSinceCall_ = 0;
    calling_ = true;
    target_(*this);
    calling_ = false;
    if (!valid_) target_ = nullptr;
}

}  // namespace host
