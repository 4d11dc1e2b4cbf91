/*
 * Supplies one set of answers on keyboard, rotation and status bar for navigation controllers,
 * registered through install(). The answers are constants or depend on the orientation asked
 * about, never on the controller passed in.
 */
#include "shell/ios/UINavigationControllerKeyboardDismiss.h"

void UINavigationControllerKeyboardDismiss::install() {
    // Registered by address, so it must outlive install(); a second call registers the same object
    // again.
    static UINavigationControllerKeyboardDismiss category;
    host::NavigationController::setCategory(&category);
}

bool UINavigationControllerKeyboardDismiss::disablesAutomaticKeyboardDismissal(
    host::NavigationController& controller) {
    // False leaves the system free to put the keyboard away.
    return false;
}

bool UINavigationControllerKeyboardDismiss::shouldAutorotateToInterfaceOrientation(
    host::NavigationController& controller, host::Application::InterfaceOrientation orientation) {
    return orientation == host::Application::InterfaceOrientation::Portrait ||
           orientation == host::Application::InterfaceOrientation::PortraitUpsideDown;
}

unsigned UINavigationControllerKeyboardDismiss::supportedInterfaceOrientations(
    host::NavigationController& controller) {
    return host::InterfaceOrientationMaskPortrait;
}

bool UINavigationControllerKeyboardDismiss::shouldAutorotate(host::NavigationController& controller) {
    return true;
}

bool UINavigationControllerKeyboardDismiss::prefersStatusBarHidden(host::NavigationController& controller) {
    return true;
}
