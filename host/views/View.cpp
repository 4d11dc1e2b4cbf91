/*
 * Keeps the view tree, works out where views lie, plays their animations and finds the view under
 * a point. The stored frame leaves the transform out; `frame`, `setFrame` and
 * `convertFromSuperview` bring it in about the centre. An animation changes the stored values at
 * once and records them before and after, and `presentation` works out from these records what to
 * show. A view and its superview point at each other without owning, so both links must change
 * together.
 */
#include "host/views/View.h"

#include <algorithm>
#include <cmath>

#include "host/gl/GLLayer.h"
#include "host/input/TextInput.h"
#include "host/app/Clock.h"
#include "host/app/Timer.h"
#include "host/views/Window.h"

namespace host {

View::View(const Rect& frame, Backing backing) : _frame(frame) {
    if (backing == Backing::GL) _glLayer = std::make_unique<GLLayer>(*this);
}

View::~View() {
    // The timers' callbacks hold a plain pointer to this view, so they must be stopped before it
    // goes.
    for (PendingAnimation& animation : _animations) animation.timer->invalidate();
    TextInput::shared().forget(*this);
    // The derived part is already destroyed here, so for this view `didMoveToWindow` runs the
    // empty base version. The subviews still get their own.
    removeFromSuperview();
    for (View* subview : _subviews) subview->_superview = nullptr;
}

Rect View::frame() const {
    if (_transform.isIdentity()) return _frame;
    const Size size = _frame.size;
    // A quarter turn (a 0, b 1, c -1, d 0) of a 100x40 view gives a box of 40x100.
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
        // At an eighth of a turn all four factors are equal and the determinant is 0: no single
        // size fits the frame, so the old one stays. For a quarter turn it is -1, and a 40x100
        // frame gives the size 100x40.
        if (std::abs(determinant) > 1e-9) {
            size = {(d * frame.size.width - c * frame.size.height) / determinant,
                    (a * frame.size.height - b * frame.size.width) / determinant};
        }
        const Point middle{frame.origin.x + frame.size.width / 2 - _transform.tx,
                           frame.origin.y + frame.size.height / 2 - _transform.ty};
        untransformed = {{middle.x - size.width / 2, middle.y - size.height / 2}, size};
    }
    // A mere move leaves the layout as it is.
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
    // Taken before the block runs; the second snapshot, below, is taken after it. What differs
    // between the two is what the animation moves.
    const Presentation from = view.modelValues();
    if (animations) animations();
    double now = 0;
    Clock::nowSeconds(now);
    View* target = &view;
    auto timer =
        Timer::scheduled(std::max(duration, 0.0) + std::max(delay, 0.0), false, [target](Timer& fired) {
            auto& pending = target->_animations;
            // Looked up by timer, not by position, since other animations may have come or gone in
            // the meantime.
            auto found = std::find_if(pending.begin(), pending.end(), [&](const PendingAnimation& animation) {
                return animation.timer.get() == &fired;
            });
            if (found == pending.end()) return;
            // The completion is moved out and the entry erased before the call, so a completion
            // may start or remove animations on this view without upsetting the list in use here.
            std::function<void(bool)> done = std::move(found->completion);
            pending.erase(found);
            if (done) done(true);
        });
    // With a delay of 0.5 and a duration of 2 the movement starts at now + 0.5 and the timer is
    // set for 2.5 seconds. Negative values count as 0.
    view._animations.push_back({std::move(timer), std::move(completion), now + std::max(delay, 0.0),
                                std::max(duration, 0.0), from, view.modelValues()});
}

namespace {

double between(double from, double to, double t) {
    return from + (to - from) * t;
}

}  // namespace

View::Presentation View::presentation(double nowSeconds) const {
    Presentation shown = modelValues();
    // In the order they began: a later animation of a value takes it over from an earlier one.
    for (const PendingAnimation& animation : _animations) {
        // The share of the way covered: 0 during the delay, 1 from the end on, also while the
        // timer has yet to fire. Started at 10 with a duration of 2, it is 0.25 at 10.5, and an
        // alpha going from 1 to 0 shows as 0.75.
        double t = 1.0;
        if (nowSeconds < animation.startSeconds) {
            t = 0.0;
        } else if (animation.duration > 0 && nowSeconds < animation.startSeconds + animation.duration) {
            t = (nowSeconds - animation.startSeconds) / animation.duration;
        }
        const Presentation& a = animation.from;
        const Presentation& b = animation.to;
        // Values that the block left alone are skipped, so a fade does not disturb a movement
        // begun by another animation.
        if (a.frame.origin.x != b.frame.origin.x || a.frame.origin.y != b.frame.origin.y ||
            a.frame.size != b.frame.size) {
            shown.frame = {{between(a.frame.origin.x, b.frame.origin.x, t),
                            between(a.frame.origin.y, b.frame.origin.y, t)},
                           {between(a.frame.size.width, b.frame.size.width, t),
                            between(a.frame.size.height, b.frame.size.height, t)}};
        }
        const AffineTransform& m = a.transform;
        const AffineTransform& n = b.transform;
        if (m.a != n.a || m.b != n.b || m.c != n.c || m.d != n.d || m.tx != n.tx || m.ty != n.ty) {
            shown.transform = {between(m.a, n.a, t), between(m.b, n.b, t),   between(m.c, n.c, t),
                               between(m.d, n.d, t), between(m.tx, n.tx, t), between(m.ty, n.ty, t)};
        }
        if (a.alpha != b.alpha) shown.alpha = between(a.alpha, b.alpha, t);
    }
    return shown;
}

void View::removeAllAnimations() {
    std::vector<PendingAnimation> removed;
    // The list is emptied first, so completions may start new animations; those go into the fresh
    // list and are not cancelled by this loop.
    removed.swap(_animations);
    for (PendingAnimation& animation : removed) {
        animation.timer->invalidate();
        if (animation.completion) animation.completion(false);
    }
}

void View::addSubview(View& view) {
    if (&view == this) return;
    // Adding a view again to the same superview therefore brings it to the front rather than
    // listing it twice. A view moved within a window's tree is told twice: on leaving and on
    // joining.
    view.removeFromSuperview();
    view._superview = this;
    _subviews.push_back(&view);
    if (window()) view.tellSubtreeItMovedToWindow();
}

void View::removeFromSuperview() {
    if (!_superview) return;
    // Must be read while the link to the superview stands; afterwards the walk up would end at
    // this view.
    Window* root = window();
    if (root) root->forgetTouchesWithin(*this);
    auto& siblings = _superview->_subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _superview = nullptr;
    if (root) tellSubtreeItMovedToWindow();
}

void View::sendSubviewToBack(View& view) {
    auto found = std::find(_subviews.begin(), _subviews.end(), &view);
    // Brings the found view to the front of the list and keeps the order of the rest: moving c in
    // a, b, c gives c, a, b.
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
    // Null when the topmost view is not a window, as in a detached tree.
    return root->_asWindow;
}

void View::layoutIfNeeded() {
    if (_needsLayout) {
        // Cleared before the hook, so a layout requested from within `layoutSubviews` stays
        // pending for the next call.
        _needsLayout = false;
        layoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (std::size_t i = 0; i < _subviews.size(); ++i) _subviews[i]->layoutIfNeeded();
}

View* View::hitTest(Point point) {
    // Subviews are tried only for points inside these bounds, so a subview's part that sticks out
    // takes no touches.
    if (_hidden || _alpha < kMinimumTouchableAlpha || !_userInteractionEnabled || !bounds().contains(point))
        return nullptr;
    // Later subviews are drawn over earlier ones, so the search runs from the last to the first.
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        if (View* hit = (*it)->hitTest((*it)->convertFromSuperview(point))) return hit;
    }
    return this;
}

Point View::convertFromSuperview(Point point) const {
    if (_transform.isIdentity()) return {point.x - _frame.origin.x, point.y - _frame.origin.y};
    // Undo the transform about the centre, then measure from the bounds' corner.
    const AffineTransform& t = _transform;
    const Point middle = center();
    const double x = point.x - middle.x - t.tx;
    const double y = point.y - middle.y - t.ty;
    const double determinant = t.a * t.d - t.b * t.c;
    // A transform that flattens the view cannot be undone. The point returned lies outside the
    // bounds, so `hitTest` misses the view.
    if (std::abs(determinant) < 1e-12) return {-1, -1};
    // The inverse of the 2x2 part. For a 100x40 view centred at (50, 50) and turned a quarter (a
    // 0, b 1, c -1, d 0), the point (50, 90) lies (0, 40) from the centre and becomes (90, 20).
    return {(t.d * x - t.c * y) / determinant + _frame.size.width / 2,
            (t.a * y - t.b * x) / determinant + _frame.size.height / 2};
}

Point View::convertFromWindow(Point point) const {
    // From the window down: each view undoes its own placement in its superview.
    if (_asWindow) return point;
    // Without a window the topmost view undoes its own frame too, as if the point were in the
    // coordinates of a superview.
    return convertFromSuperview(_superview ? _superview->convertFromWindow(point) : point);
}

}  // namespace host
