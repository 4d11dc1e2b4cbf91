#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/views/Color.h"
#include "host/views/Geometry.h"

namespace host {

class GLLayer;
class Timer;
class Window;

// One finger (or the pressed mouse) as a view receives it: an id that stays the same from the touch's
// start to its end and is never reused, and its location in the receiving view's coordinates (points,
// origin top left).
struct Touch {
    std::uintptr_t id;
    Point location;
};
using TouchSet = std::vector<Touch>;

// A rectangle in the view tree: a frame in its superview, subviews drawn over it in order, a layout
// hook and the touch hooks. A GL-backed view owns a GLLayer whose drawable follows the view's bounds and
// content scale. Views do not own one another; a view leaving the tree takes its subtree with it.
class View {
public:
    enum class Backing { Plain, GL };
    // Below this alpha a view takes no touches, as on the platform.
    static constexpr double kMinimumTouchableAlpha = 0.01;

    explicit View(const Rect& frame = {}, Backing backing = Backing::Plain);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The rectangle the view covers in its superview: with a transform, the box around the transformed
    // bounds.
    Rect frame() const;
    // A new size asks for a layout. Under a transform the centre moves to the frame's middle and the
    // bounds take the size whose transformed box fills the frame.
    void setFrame(const Rect& frame);
    Rect bounds() const { return {{0, 0}, _frame.size}; }
    Point center() const;
    void setCenter(Point center);

    // Applied about the centre; changes the frame, not the bounds.
    const AffineTransform& transform() const { return _transform; }
    void setTransform(const AffineTransform& transform) { _transform = transform; }

    std::int32_t tag() const { return _tag; }
    void setTag(std::int32_t tag) { _tag = tag; }
    // A hidden view (and its subtree) is not drawn; it stays in the tree.
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden) { _hidden = hidden; }
    // Opacity from 0 to 1 (1 unless set).
    double alpha() const { return _alpha; }
    void setAlpha(double alpha) { _alpha = alpha; }
    // Clear unless set.
    const Color& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const Color& color) { _backgroundColor = color; }
    // Whether touches reach the view (on unless set).
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }

    // The platform's keyframe animation: `animations` sets the end values at once (what is drawn moves
    // there over `duration` seconds after `delay`, see `presentation`), and `completion` runs on the main
    // run loop when that time has passed, with true; with false when the view's animations are removed
    // first. A view that is destroyed drops its pending completions without calling them.
    static void animateKeyframes(View& view, double duration, double delay,
                                 const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion);
    void removeAllAnimations();

    // What is drawn of the view at `nowSeconds` (the host clock): the frame (without the transform), the
    // transform and the alpha, on their way from the values before a running animation to its end values.
    struct Presentation {
        Rect frame;
        AffineTransform transform;
        double alpha = 1.0;
    };
    Presentation presentation(double nowSeconds) const;

    // Pixels per point of the view's drawing (1 unless set).
    double contentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(double factor) { _contentScaleFactor = factor; }

    // Touches beyond the first are delivered only when enabled (off by default).
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }

    // Moves `view` here (last = front-most), taking it out of its former superview first.
    void addSubview(View& view);
    void removeFromSuperview();
    // Moves a subview behind all the others.
    void sendSubviewToBack(View& view);
    View* superview() const { return _superview; }
    const std::vector<View*>& subviews() const { return _subviews; }
    // The window at the root of this view's tree, or null.
    Window* window() const;

    void setNeedsLayout() { _needsLayout = true; }
    bool needsLayout() const { return _needsLayout; }
    // Runs `layoutSubviews` when a layout is pending, then does the same for the subviews.
    void layoutIfNeeded();

    // The GL layer of a GL-backed view; null for a plain one.
    GLLayer* glLayer() const { return _glLayer.get(); }

    // The front-most view under `point` (in this view's coordinates) that takes touches, or null: hidden
    // views, views of alpha near 0 and views with user interaction off pass touches through, with their
    // subviews.
    View* hitTest(Point point);
    // A point in the superview's coordinates, in this view's own (through the transform).
    Point convertFromSuperview(Point point) const;
    // A point in the coordinates of this view's window, in this view's own coordinates.
    Point convertFromWindow(Point point) const;

    // The responder that typing goes to (see TextInput). A view refuses unless it says it can.
    virtual bool canBecomeFirstResponder() { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // The platform's run-time class test by name: whether the view is an instance of the named class or of
    // a subclass. A name that names no class matches nothing.
    virtual bool isKindOfClassNamed(const std::string& className) const { return false; }

    // Called after the view (or an ancestor) joined a window's tree or left it.
    virtual void didMoveToWindow() {}

    virtual void layoutSubviews() {}
    virtual void touchesBegan(const TouchSet& touches) {}
    virtual void touchesMoved(const TouchSet& touches) {}
    virtual void touchesEnded(const TouchSet& touches) {}
    virtual void touchesCancelled(const TouchSet& touches) {}

protected:
    // Set by Window for itself, so that the tree's root can tell it is a window.
    Window* _asWindow = nullptr;

private:
    void tellSubtreeItMovedToWindow();

    struct PendingAnimation {
        std::shared_ptr<Timer> timer;
        std::function<void(bool)> completion;
        // When the movement starts and how long it takes (seconds), and the values it goes between.
        double startSeconds;
        double duration;
        Presentation from;
        Presentation to;
    };
    Presentation modelValues() const { return {_frame, _transform, _alpha}; }

    // Without the transform: the bounds' size at the place the centre sets.
    Rect _frame;
    AffineTransform _transform;
    std::int32_t _tag = 0;
    bool _hidden = false;
    double _alpha = 1.0;
    Color _backgroundColor;
    bool _userInteractionEnabled = true;
    std::vector<PendingAnimation> _animations;
    double _contentScaleFactor = 1.0;
    bool _multipleTouchEnabled = false;
    bool _needsLayout = true;
    View* _superview = nullptr;
    std::vector<View*> _subviews;
    std::unique_ptr<GLLayer> _glLayer;
};

}  // namespace host
