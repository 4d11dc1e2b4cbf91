/*
 * Answers the platform's questions about rotation and the status bar, and after a rotation passes
 * the GL view's new size on to the engine application.
 */
#include "shell/ios/RootViewController.h"

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/ios/Application.h"
#include "platform/ios/FernEAGLView.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(
    host::Application::InterfaceOrientation orientation) {
    return orientation == host::Application::InterfaceOrientation::LandscapeRight ||
           orientation == host::Application::InterfaceOrientation::LandscapeLeft;
}

unsigned RootViewController::supportedInterfaceOrientations() {
    return host::InterfaceOrientationMaskAllButUpsideDown;
}

bool RootViewController::shouldAutorotate() {
    return true;
}

bool RootViewController::prefersStatusBarHidden() {
    return true;
}

void RootViewController::didRotateFromInterfaceOrientation(host::Application::InterfaceOrientation from) {
    host::ViewController::didRotateFromInterfaceOrientation(from);
    fern::GLView* glView = fern::Director::getInstance()->getOpenGLView();
    // A rotation can come while the engine has no GL view; there is then no size to report.
    if (!glView) return;
    // The cast is unchecked: the engine's view must really be a FernEAGLView, or the size calls
    // below are undefined.
    auto* eaglView = static_cast<FernEAGLView*>(glView->getEAGLView());
    if (!eaglView) return;
    fern::Application::getInstance()->applicationScreenSizeChanged(eaglView->getWidth(),
                                                                   eaglView->getHeight());
}
