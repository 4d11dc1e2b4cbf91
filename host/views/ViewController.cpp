#include "host/views/ViewController.h"

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/views/View.h"

namespace host {

namespace {

void finishTransition(ViewController::Completion completion) {
    if (completion) dispatchMain(std::move(completion));
}

}  // namespace

ViewController::~ViewController() {
    if (presented_) presented_->presenting_ = nullptr;
    if (presenting_) presenting_->presented_ = nullptr;
}

void ViewController::setView(std::unique_ptr<View> view) {
    view_ = std::move(view);
}

void ViewController::presentViewController(ViewController& controller, bool animated, Completion completion) {
    if (presented_ || controller.presenting_ || &controller == this) {
        log("host: a view controller is already presented here; not presenting another");
        return;
    }
    presented_ = &controller;
    controller.presenting_ = this;
    finishTransition(std::move(completion));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
    if (!presented_) {
        if (presenting_) presenting_->dismissViewController(animated, std::move(completion));
        return;
    }
    // Whatever the dismissed controller presents goes down with it.
    ViewController* top = presented_;
    while (top->presented_) top = top->presented_;
    while (top != this) {
        ViewController* below = top->presenting_;
        below->presented_ = nullptr;
        top->presenting_ = nullptr;
        top = below;
    }
    finishTransition(std::move(completion));
}

bool ViewController::shouldAutorotateToInterfaceOrientation(Application::InterfaceOrientation orientation) {
    return orientation == Application::InterfaceOrientation::Portrait;
}

unsigned ViewController::supportedInterfaceOrientations() {
    if (Device::current().idiom == Idiom::Pad) {
        return InterfaceOrientationMaskAllButUpsideDown | InterfaceOrientationMaskPortraitUpsideDown;
    }
    return InterfaceOrientationMaskAllButUpsideDown;
}

}  // namespace host
