/*
 * Keeps a tree of views linked by plain pointers that own nothing: a view unlinks itself when
 * destroyed, and its subviews live on without a superview. Attaching to or leaving a window is
 * passed down the subtree, while layout and hit testing walk the same links. Later subviews lie in
 * front of earlier ones.
 */
#include "host/View.h"

#include <algorithm>

#include "host/GLLayer.h"
#include "host/TextInput.h"
#include "host/Window.h"

namespace host {

View::View(const Rect& frame, Backing backing) : frame_(frame) {
    if (backing == Backing::GL) glLayer_ = std::make_unique<GLLayer>(*this);
}

View::~View() {
    // The order matters: the subviews are still linked while this view leaves its superview, so
    // they too hear that the window is gone, and only then lose their back pointer.
    TextInput::shared().forget(*this);
    removeFromSuperview();
    for (View* subview : subviews_) subview->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    if (frame.size != frame_.size) needsLayout_ = true;
    frame_ = frame;
}

// Adding a view that is already here moves it to the front. It must not be an ancestor of this
// view, since window() climbs until it finds no superview.
void View::addSubview(View& view) {
    if (&view == this) return;
    view.removeFromSuperview();
    view.superview_ = this;
    subviews_.push_back(&view);
    if (window()) view.tellSubtreeItMovedToWindow();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // Looked up before the link is cut, because window() needs the superview chain.
    Window* root = window();
    if (root) root->forgetTouchesWithin(*this);
    auto& siblings = superview_->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    superview_ = nullptr;
    if (root) tellSubtreeItMovedToWindow();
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
        // Cleared first, so a size change made during the layout marks the view again for the next
        // call.
        needsLayout_ = false;
        layoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (std::size_t i = 0; i < subviews_.size(); ++i) subviews_[i]->layoutIfNeeded();
}

// The point is in this view's own coordinates: (50, 30) becomes (10, 10) for a subview at (40,
// 20). A subview's part outside these bounds cannot be hit.
View* View::hitTest(Point point) {
    if (!bounds().contains(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const Point origin = (*it)->frame_.origin;
        if (View* hit = (*it)->hitTest({point.x - origin.x, point.y - origin.y})) return hit;
    }
    return this;
}

// Subtracts each origin up to, but not including, the window's: (130, 70) for a view at (10, 5) in
// a parent at (100, 50) gives (20, 15).
Point View::convertFromWindow(Point point) const {
    for (const View* view = this; view && !view->asWindow_; view = view->superview_) {
        point.x -= view->frame_.origin.x;
        point.y -= view->frame_.origin.y;
    }
    return point;
}

}  // namespace host
