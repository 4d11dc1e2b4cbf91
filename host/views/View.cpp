#include "host/views/View.h"

#include <algorithm>
#include <cmath>

#include "host/gl/GLLayer.h"
#include "host/input/TextInput.h"
#include "host/app/Timer.h"
#include "host/views/Window.h"

namespace host {

View::View(const Rect& frame, Backing backing) : frame_(frame) {
    if (backing == Backing::GL) glLayer_ = std::make_unique<GLLayer>(*this);
}

View::~View() {
    for (PendingAnimation& animation : animations_) animation.timer->invalidate();
    TextInput::shared().forget(*this);
    removeFromSuperview();
    for (View* subview : subviews_) subview->superview_ = nullptr;
}

Rect View::frame() const {
    if (transform_.isIdentity()) return frame_;
    const Size size = frame_.size;
    const Size box{std::abs(transform_.a) * size.width + std::abs(transform_.c) * size.height,
                   std::abs(transform_.b) * size.width + std::abs(transform_.d) * size.height};
    const Point middle = center();
    return {{middle.x + transform_.tx - box.width / 2, middle.y + transform_.ty - box.height / 2}, box};
}

void View::setFrame(const Rect& frame) {
    Rect untransformed = frame;
    if (!transform_.isIdentity()) {
        // The size whose transformed box is the frame's: |a|w + |c|h = W, |b|w + |d|h = H.
        const double a = std::abs(transform_.a), b = std::abs(transform_.b);
        const double c = std::abs(transform_.c), d = std::abs(transform_.d);
        const double determinant = a * d - b * c;
        Size size = frame_.size;
        if (std::abs(determinant) > 1e-9) {
            size = {(d * frame.size.width - c * frame.size.height) / determinant,
                    (a * frame.size.height - b * frame.size.width) / determinant};
        }
        const Point middle{frame.origin.x + frame.size.width / 2 - transform_.tx,
                           frame.origin.y + frame.size.height / 2 - transform_.ty};
        untransformed = {{middle.x - size.width / 2, middle.y - size.height / 2}, size};
    }
    if (untransformed.size != frame_.size) needsLayout_ = true;
    frame_ = untransformed;
}

Point View::center() const {
    return {frame_.origin.x + frame_.size.width / 2, frame_.origin.y + frame_.size.height / 2};
}

void View::setCenter(Point center) {
    frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

void View::animateKeyframes(View& view, double duration, double delay,
                            const std::function<void()>& animations,
                            std::function<void(bool finished)> completion) {
    if (animations) animations();
    View* target = &view;
    auto timer =
        Timer::scheduled(std::max(duration, 0.0) + std::max(delay, 0.0), false, [target](Timer& fired) {
            auto& pending = target->animations_;
            auto found = std::find_if(pending.begin(), pending.end(), [&](const PendingAnimation& animation) {
                return animation.timer.get() == &fired;
            });
            if (found == pending.end()) return;
            std::function<void(bool)> done = std::move(found->completion);
            pending.erase(found);
            if (done) done(true);
        });
    view.animations_.push_back({std::move(timer), std::move(completion)});
}

void View::removeAllAnimations() {
    std::vector<PendingAnimation> removed;
    removed.swap(animations_);
    for (PendingAnimation& animation : removed) {
        animation.timer->invalidate();
        if (animation.completion) animation.completion(false);
    }
}

void View::addSubview(View& view) {
    if (&view == this) return;
    view.removeFromSuperview();
    view.superview_ = this;
    subviews_.push_back(&view);
    if (window()) view.tellSubtreeItMovedToWindow();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    Window* root = window();
    if (root) root->forgetTouchesWithin(*this);
    auto& siblings = superview_->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    superview_ = nullptr;
    if (root) tellSubtreeItMovedToWindow();
}

void View::sendSubviewToBack(View& view) {
    auto found = std::find(subviews_.begin(), subviews_.end(), &view);
    if (found != subviews_.end()) std::rotate(subviews_.begin(), found, found + 1);
}

void View::tellSubtreeItMovedToWindow() {
    didMoveToWindow();
    // By index: the hook may change the subviews.
    for (std::size_t i = 0; i < subviews_.size(); ++i) subviews_[i]->tellSubtreeItMovedToWindow();
}

bool View::becomeFirstResponder() {
    return TextInput::shared().becomeFirstResponder(*this);
}

bool View::resignFirstResponder() {
    return TextInput::shared().resignFirstResponder(*this);
}

bool View::isFirstResponder() const {
    return TextInput::shared().firstResponder() == this;
}

Window* View::window() const {
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return root->asWindow_;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (std::size_t i = 0; i < subviews_.size(); ++i) subviews_[i]->layoutIfNeeded();
}

View* View::hitTest(Point point) {
    if (!userInteractionEnabled_ || !bounds().contains(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const Point origin = (*it)->frame_.origin;
        if (View* hit = (*it)->hitTest({point.x - origin.x, point.y - origin.y})) return hit;
    }
    return this;
}

Point View::convertFromWindow(Point point) const {
    for (const View* view = this; view && !view->asWindow_; view = view->superview_) {
        point.x -= view->frame_.origin.x;
        point.y -= view->frame_.origin.y;
    }
    return point;
}

}  // namespace host
