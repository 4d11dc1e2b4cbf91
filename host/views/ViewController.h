#pragma once

#include <functional>
#include <memory>

#include "host/app/Application.h"
#include "host/views/View.h"

namespace host {

// Interface orientations as a set: the bit of each orientation's value (portrait 2, upside down 4,
// landscape right 8, landscape left 16).
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskAllButUpsideDown = 26u,
};

// A screenful of views and what it answers about rotation and the status bar. It owns its view. One
// controller at a time can be presented modally over it; presenting and dismissing take effect at once.
// An animated one then takes the platform's 0.3 s transition (`Window::runTransition`), during which
// touches on the window reach nothing, and runs its completion when that time is up; one without
// animation runs it on the main queue.
class ViewController {
public:
    using Completion = std::function<void()>;

    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View* view() const { return _view.get(); }
    void setView(std::unique_ptr<View> view);

    // Whether the view lays out under the status bar (the platform's default since system 7).
    bool wantsFullScreenLayout() const { return _wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool wants) { _wantsFullScreenLayout = wants; }

    // Shows `controller` over this one (not owned: the presenter keeps it alive until it is dismissed): its
    // view, when it has one, joins this controller's window as the front-most view until the dismissal.
    // A controller that is already presenting refuses, with a log line.
    void presentViewController(ViewController& controller, bool animated, Completion completion = nullptr);
    // Takes down the controller this one presents or, when it presents none, the one presenting it.
    void dismissViewController(bool animated, Completion completion = nullptr);
    ViewController* presentedViewController() const { return _presented; }
    ViewController* presentingViewController() const { return _presenting; }

    // Asked by systems before 6.0 for each orientation the device turns to.
    virtual bool shouldAutorotateToInterfaceOrientation(Application::InterfaceOrientation orientation);
    // Asked from system 6.0 on; the orientations the controller can be shown in.
    virtual unsigned supportedInterfaceOrientations();
    virtual bool shouldAutorotate() { return true; }
    virtual bool prefersStatusBarHidden() { return false; }
    // Before the view joins the window, when the controller is presented.
    virtual void viewWillAppear(bool animated) {}
    // After the interface turned away from `from`.
    virtual void didRotateFromInterfaceOrientation(Application::InterfaceOrientation from) {}
    virtual void didReceiveMemoryWarning() {}
    virtual void viewDidUnload() {}

private:
    std::unique_ptr<View> _view;
    bool _wantsFullScreenLayout = false;
    ViewController* _presented = nullptr;
    ViewController* _presenting = nullptr;
    bool _viewShownOverWindow = false;
};

}  // namespace host
