#include "host/views/View.h"

#include <algorithm>
#include <cmath>

#include "host/gl/GLLayer.h"
#include "host/input/TextInput.h"
#include "host/app/Timer.h"
#include "host/views/Window.h"

namespace host {

View::View(const Rect& frame, Backing backing) : _frame(frame) {
    if (backing == Backing::GL) _glLayer = std::make_unique<GLLayer>(*this);
}

View::~View() {
    for (PendingAnimation& animation : _animations) animation.timer->invalidate();
    TextInput::shared().forget(*this);
    removeFromSuperview();
    for (View* subview : _subviews) subview->_superview = nullptr;
}

Rect View::frame() const {
    if (_transform.isIdentity()) return _frame;
    const Size size = _frame.size;
    const Size box{std::abs(_transform.a) * size.width + std::abs(_transform.c) * size.height,
                   std::abs(_transform.b) * size.width + std::abs(_transform.d) * size.height};
    const Point middle = center();
    return {{middle.x + _transform.tx - box.width / 2, middle.y + _transform.ty - box.height / 2}, box};
}

void View::setFrame(const Rect& frame) {
    Rect untransformed = frame;
    if (!_transform.isIdentity()) {
        // The size whose transformed box is the frame's: |a|w + |c|h = W, |b|w + |d|h = H.
        const double a = std::abs(_transform.a), b = std::abs(_transform.b);
        const double c = std::abs(_transform.c), d = std::abs(_transform.d);
        const double determinant = a * d - b * c;
        Size size = _frame.size;
        if (std::abs(determinant) > 1e-9) {
            size = {(d * frame.size.width - c * frame.size.height) / determinant,
                    (a * frame.size.height - b * frame.size.width) / determinant};
        }
        const Point middle{frame.origin.x + frame.size.width / 2 - _transform.tx,
                           frame.origin.y + frame.size.height / 2 - _transform.ty};
        untransformed = {{middle.x - size.width / 2, middle.y - size.height / 2}, size};
    }
    if (untransformed.size != _frame.size) _needsLayout = true;
    _frame = untransformed;
}

Point View::center() const {
    return {_frame.origin.x + _frame.size.width / 2, _frame.origin.y + _frame.size.height / 2};
}

void View::setCenter(Point center) {
    _frame.origin = {center.x - _frame.size.width / 2, center.y - _frame.size.height / 2};
}

void View::animateKeyframes(View& view, double duration, double delay,
                            const std::function<void()>& animations,
                            std::function<void(bool finished)> completion) {
    if (animations) animations();
    View* target = &view;
    auto timer =
        Timer::scheduled(std::max(duration, 0.0) + std::max(delay, 0.0), false, [target](Timer& fired) {
            auto& pending = target->_animations;
            auto found = std::find_if(pending.begin(), pending.end(), [&](const PendingAnimation& animation) {
                return animation.timer.get() == &fired;
            });
            if (found == pending.end()) return;
            std::function<void(bool)> done = std::move(found->completion);
            pending.erase(found);
            if (done) done(true);
        });
    view._animations.push_back({std::move(timer), std::move(completion)});
}

void View::removeAllAnimations() {
    std::vector<PendingAnimation> removed;
    removed.swap(_animations);
    for (PendingAnimation& animation : removed) {
        animation.timer->invalidate();
        if (animation.completion) animation.completion(false);
    }
}

void View::addSubview(View& view) {
    if (&view == this) return;
    view.removeFromSuperview();
    view._superview = this;
    _subviews.push_back(&view);
    if (window()) view.tellSubtreeItMovedToWindow();
}

void View::removeFromSuperview() {
    if (!_superview) return;
    Window* root = window();
    if (root) root->forgetTouchesWithin(*this);
    auto& siblings = _superview->_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _superview = nullptr;
    if (root) tellSubtreeItMovedToWindow();
}

void View::sendSubviewToBack(View& view) {
    auto found = std::find(_subviews.begin(), _subviews.end(), &view);
    if (found != _subviews.end()) std::rotate(_subviews.begin(), found, found + 1);
}

void View::tellSubtreeItMovedToWindow() {
    didMoveToWindow();
    // By index: the hook may change the subviews.
    for (std::size_t i = 0; i < _subviews.size(); ++i) _subviews[i]->tellSubtreeItMovedToWindow();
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
    while (root->_superview) root = root->_superview;
    return root->_asWindow;
}

void View::layoutIfNeeded() {
    if (_needsLayout) {
        _needsLayout = false;
        layoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (std::size_t i = 0; i < _subviews.size(); ++i) _subviews[i]->layoutIfNeeded();
}

View* View::hitTest(Point point) {
    if (!_userInteractionEnabled || !bounds().contains(point)) return nullptr;
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        const Point origin = (*it)->_frame.origin;
        if (View* hit = (*it)->hitTest({point.x - origin.x, point.y - origin.y})) return hit;
    }
    return this;
}

Point View::convertFromWindow(Point point) const {
    for (const View* view = this; view && !view->_asWindow; view = view->_superview) {
        point.x -= view->_frame.origin.x;
        point.y -= view->_frame.origin.y;
    }
    return point;
}

}  // namespace host
