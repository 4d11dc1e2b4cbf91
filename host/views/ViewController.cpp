/*
 * Links controllers into a presentation chain through a pair of raw pointers, one in each
 * direction, which are set and cleared together. Presenting puts the new view in the presenter's
 * window; dismissing unwinds the chain from its far end. Both update the links and views first and
 * hand the completion to the window's transition last.
 */
#include "host/views/ViewController.h"

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/views/AlertView.h"
#include "host/views/View.h"
#include "host/views/Window.h"

namespace host {

// Neighbours hold raw pointers to this controller, so both are cleared here to keep them from
// dangling.
ViewController::~ViewController() {
    if (_presented) _presented->_presenting = nullptr;
    if (_presenting) _presenting->_presented = nullptr;
}

void ViewController::setView(std::unique_ptr<View> view) {
    _view = std::move(view);
}

void ViewController::presentViewController(ViewController& controller, bool animated, Completion completion) {
    if (_presented || controller._presenting || &controller == this) {
        log("host: a view controller is already presented here; not presenting another");
        return;
    }
    _presented = &controller;
    controller._presenting = this;
    // The presented view lies over the presenter's window, front-most, until it is dismissed.
    View* shown = controller.view();
    Window* window = _view ? _view->window() : nullptr;
    // A view that already has a superview stays where it is, and its flag stays false, so
    // dismissal won't remove it.
    if (shown && window && !shown->superview()) {
        controller.viewWillAppear(animated);
        window->addSubview(*shown);
        controller._viewShownOverWindow = true;
        // Alerts stay over everything else.
        AlertView::bringAlertsToFront(*window);
    }
    Window::runTransition(window, animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
    if (!_presented) {
        if (_presenting) _presenting->dismissViewController(animated, std::move(completion));
        return;
    }
    Window* window = _view ? _view->window() : nullptr;
    // Whatever the dismissed controller presents goes down with it.
    ViewController* top = _presented;
    while (top->_presented) top = top->_presented;
    // If A presents B and B presents C, dismissing on A unlinks C, then B, and stops at A. `below`
    // is read before the links are cleared.
    while (top != this) {
        ViewController* below = top->_presenting;
        below->_presented = nullptr;
        top->_presenting = nullptr;
        if (top->_viewShownOverWindow && top->_view) top->_view->removeFromSuperview();
        top->_viewShownOverWindow = false;
        top = below;
    }
    Window::runTransition(window, animated, std::move(completion));
}

bool ViewController::shouldAutorotateToInterfaceOrientation(Application::InterfaceOrientation orientation) {
    return orientation == Application::InterfaceOrientation::Portrait;
}

unsigned ViewController::supportedInterfaceOrientations() {
    if (Device::current().idiom == Idiom::Pad) {
        // 26 | 4 gives 30, all four orientations.
        return InterfaceOrientationMaskAllButUpsideDown | InterfaceOrientationMaskPortraitUpsideDown;
    }
    return InterfaceOrientationMaskAllButUpsideDown;
}

}  // namespace host
