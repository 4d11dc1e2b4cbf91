/*
 * Keeps a list of the live windows and the key one, and turns SDL mouse and finger events into
 * touches on views. An event goes through handleTouchEvent to begin, move or end, which look its
 * source up in _active; deliver then converts the point and calls the view's hook. Entries are
 * made only in begin, so a touch refused there has its later moves and its end ignored as well.
 */
#include "host/views/Window.h"

#include <SDL.h>

#include <algorithm>

#include "host/app/Clock.h"
#include "host/app/RunLoop.h"
#include "host/app/Timer.h"
#include "host/views/Screen.h"
#include "host/views/ViewController.h"

namespace host {

namespace {

// Not owned: the constructor adds each window and the destructor takes it out.
std::vector<Window*> windows;
Window* key = nullptr;
// Shared by all windows and raised before use, so the first touch gets id 1.
std::uintptr_t lastTouchId = 0;

// How long the platform's animated transitions take.
constexpr double kTransitionSeconds = 0.3;

// Climbs the superviews from `view`; the root counts as within itself, and a null view is within
// nothing.
bool isWithin(const View* view, const View& root) {
    for (; view; view = view->superview()) {
        if (view == &root) return true;
    }
    return false;
}

}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    _asWindow = this;
    windows.push_back(this);
}

// Both the list and `key` hold plain pointers, so they must let go of the window here; keyWindow()
// then gives null until another window is made key.
Window::~Window() {
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (key == this) key = nullptr;
}

// The window becomes key and visible even when video can't start, so layout and keyWindow() work
// without a display.
void Window::makeKeyAndVisible() {
    key = this;
    _visible = true;
    if (Screen::main().startVideo()) Screen::main().show();
}

Window* Window::keyWindow() {
    return key;
}

// The old view is detached before the new one goes in. The new view takes the window's bounds, not
// its frame, because a subview is placed in its parent's own coordinates. A null controller leaves
// the window without a root view.
void Window::setRootViewController(ViewController* controller) {
    if (controller == _rootViewController) return;
    if (_rootViewController && _rootViewController->view())
        _rootViewController->view()->removeFromSuperview();
    _rootViewController = controller;
    if (controller && controller->view()) {
        controller->view()->setFrame(bounds());
        addSubview(*controller->view());
    }
}

void Window::layoutVisibleWindows() {
    // Goes by index, as a layout that creates a window may reallocate the list and would
    // invalidate iterators.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i]->_visible) windows[i]->layoutIfNeeded();
    }
}

void Window::handleTouchEvent(const SDL_Event& event) {
    const Screen& screen = Screen::main();
    const Size size = screen.bounds().size;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events that SDL makes up from touches would count every finger twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            const Point point = screen.pointFromWindow(event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                begin({false, 0, 0}, point);
            } else {
                end({false, 0, 0}, point);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held; plain hovering is no touch.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) return;
            move({false, 0, 0}, screen.pointFromWindow(event.motion.x, event.motion.y));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // Finger positions are fractions of the window.
            const Source source{true, event.tfinger.touchId, event.tfinger.fingerId};
            // On a 320 by 480 screen the position (0.5, 0.25) becomes the point (160, 120).
            const Point point{event.tfinger.x * size.width, event.tfinger.y * size.height};
            if (event.type == SDL_FINGERDOWN) {
                begin(source, point);
            } else if (event.type == SDL_FINGERMOTION) {
                move(source, point);
            } else {
                end(source, point);
            }
            return;
        }
        default:
            return;
    }
}

std::vector<Window::ActiveTouch>::iterator Window::find(const Source& source) {
    return std::find_if(_active.begin(), _active.end(),
                        [&source](const ActiveTouch& touch) { return touch.source == source; });
}

// Refuses a source already in progress, a touch inside the ignored period and a point that hits no
// view. When the clock can't be read, the ignored period isn't applied.
void Window::begin(const Source& source, Point screenPoint) {
    if (find(source) != _active.end()) return;
    double now = 0;
    if (Clock::nowSeconds(now) && now < _touchesIgnoredUntil) return;
    const Point point{screenPoint.x - frame().origin.x, screenPoint.y - frame().origin.y};
    View* view = hitTest(point);
    if (!view) return;
    // A view without multiple touch takes one touch at a time; a second finger on it is dropped
    // for good, even if the first lifts.
    if (!view->isMultipleTouchEnabled()) {
        const bool busy = std::any_of(_active.begin(), _active.end(),
                                      [view](const ActiveTouch& touch) { return touch.view == view; });
        if (busy) return;
    }
    const std::uintptr_t id = ++lastTouchId;
    _active.push_back({source, id, view, screenPoint});
    deliver(*view, &View::touchesBegan, id, screenPoint);
}

void Window::move(const Source& source, Point screenPoint) {
    auto touch = find(source);
    if (touch == _active.end()) return;
    // Stored before the delivery, since the handler may change _active and invalidate `touch`;
    // cancelAllTouches later reports this point.
    touch->lastScreenPoint = screenPoint;
    deliver(*touch->view, &View::touchesMoved, touch->id, screenPoint);
}

void Window::end(const Source& source, Point screenPoint) {
    auto touch = find(source);
    if (touch == _active.end()) return;
    // Copied and erased first, so the handler finds the touch already gone and may change the list
    // freely.
    const ActiveTouch ended = *touch;
    _active.erase(touch);
    deliver(*ended.view, &View::touchesEnded, ended.id, screenPoint);
}

void Window::cancelAllTouches() {
    // One at a time from the live list: a handler may take views (and so their touches) out of the window.
    while (!_active.empty()) {
        const ActiveTouch cancelled = _active.front();
        _active.erase(_active.begin());
        deliver(*cancelled.view, &View::touchesCancelled, cancelled.id, cancelled.lastScreenPoint);
    }
}

// Entries hold plain view pointers, so a view's touches have to be dropped before the view is
// destroyed.
void Window::forgetTouchesWithin(const View& view) {
    _active.erase(std::remove_if(_active.begin(), _active.end(),
                                 [&view](const ActiveTouch& touch) { return isWithin(touch.view, view); }),
                  _active.end());
}

void Window::runTransition(Window* window, bool animated, std::function<void()> completion) {
    if (!animated) {
        if (completion) dispatchMain(std::move(completion));
        return;
    }
    // Without a window no touches are held back, but the completion still waits out the
    // transition.
    if (window) window->ignoreTouchesFor(kTransitionSeconds);
    if (completion) {
        Timer::scheduled(kTransitionSeconds, false,
                         [completion = std::move(completion)](Timer&) { completion(); });
    }
}

void Window::ignoreTouchesFor(double seconds) {
    double now = 0;
    // The later deadline wins: with 12.0 set, a call at 10.0 for 0.3 s keeps 12.0 rather than
    // going back to 10.3.
    if (Clock::nowSeconds(now)) _touchesIgnoredUntil = std::max(_touchesIgnoredUntil, now + seconds);
}

// Goes from screen to window to view coordinates: with the window at (0, 20), screen point (100,
// 50) is (100, 30) in the window. Each call carries one touch, so two fingers on a view arrive as
// two calls.
void Window::deliver(View& view, void (View::*hook)(const TouchSet&), std::uintptr_t id, Point screenPoint) {
    const Point inWindow{screenPoint.x - frame().origin.x, screenPoint.y - frame().origin.y};
    _delivery.clear();
    _delivery.push_back({id, view.convertFromWindow(inWindow)});
    (view.*hook)(_delivery);
}

}  // namespace host
