#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/views/View.h"

union SDL_Event;

namespace host {

class ViewController;

// The root of a view tree, covering the screen. The key window receives the screen's touches: SDL's mouse
// (left button) and finger events become touches of the front-most view under them, in points; a touch
// stays with the view it began in until it ends.
class Window : public View {
public:
    // Covers the main screen.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    // Makes this the key window and shows the screen (when there is a display).
    void makeKeyAndVisible();
    bool isVisible() const { return _visible; }
    static Window* keyWindow();

    // The controller whose view fills the window (not owned); its view becomes the window's subview.
    ViewController* rootViewController() const { return _rootViewController; }
    void setRootViewController(ViewController* controller);

    // Turns one SDL mouse or finger event into touches; other events are ignored.
    void handleTouchEvent(const SDL_Event& event);
    // Ends every touch in progress with touchesCancelled (the application is interrupted).
    void cancelAllTouches();
    // Drops the touches in progress that belong to `view` or its subviews, without telling them.
    void forgetTouchesWithin(const View& view);
    // The platform's animated transitions over a window (a controller presented or dismissed, an alert
    // taken down) take 0.3 s: touches that begin on `window` (when there is one) meanwhile reach no view,
    // and `completion` runs when the time is up. Without animation the completion runs on the main
    // queue and touches go on at once.
    static void runTransition(Window* window, bool animated, std::function<void()> completion = nullptr);
    // Touches that begin within `seconds` from now reach no view (the game has gone away for a while).
    void ignoreTouchesFor(double seconds);

    // Lays out the visible windows' views that asked for a layout (once per run-loop pass).
    static void layoutVisibleWindows();

private:
    struct Source {
        bool finger;
        std::int64_t device;  // the SDL touch device; 0 for the mouse
        std::int64_t fingerId;
        bool operator==(const Source& other) const {
            return finger == other.finger && device == other.device && fingerId == other.fingerId;
        }
    };
    struct ActiveTouch {
        Source source;
        std::uintptr_t id;
        View* view;
        Point lastScreenPoint;
    };

    void begin(const Source& source, Point screenPoint);
    void move(const Source& source, Point screenPoint);
    void end(const Source& source, Point screenPoint);
    void deliver(View& view, void (View::*hook)(const TouchSet&), std::uintptr_t id, Point screenPoint);
    std::vector<ActiveTouch>::iterator find(const Source& source);

    bool _visible = false;
    ViewController* _rootViewController = nullptr;
    std::vector<ActiveTouch> _active;
    TouchSet _delivery;
    // On the host clock.
    double _touchesIgnoredUntil = 0;
};

}  // namespace host
