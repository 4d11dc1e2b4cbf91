/*
 * Answers a navigation controller's questions from one process-wide category when it is installed,
 * and from ViewController otherwise. The pointer is read at each call, so installing or removing a
 * category changes the answers of controllers that already exist.
 */
#include "host/views/NavigationController.h"

#include "host/app/LaunchRegistry.h"

namespace host {

namespace {

// Held as a plain pointer and not deleted here: the installed object must stay alive until it is
// replaced or the launch step clears it.
NavigationController::Category* category = nullptr;

// A new process has no category installed.
const LaunchStepRegistration s_launchStep(LaunchStep::NAVIGATION_CATEGORY, [] { category = nullptr; });

}  // namespace

void NavigationController::setCategory(Category* replacement) {
    category = replacement;
}

bool NavigationController::disablesAutomaticKeyboardDismissal() {
    return category ? category->disablesAutomaticKeyboardDismissal(*this) : false;
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(
    Application::InterfaceOrientation orientation) {
    return category ? category->shouldAutorotateToInterfaceOrientation(*this, orientation)
                    : ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

unsigned NavigationController::supportedInterfaceOrientations() {
    return category ? category->supportedInterfaceOrientations(*this)
                    : ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate() {
    return category ? category->shouldAutorotate(*this) : ViewController::shouldAutorotate();
}

bool NavigationController::prefersStatusBarHidden() {
    return category ? category->prefersStatusBarHidden(*this) : ViewController::prefersStatusBarHidden();
}

}  // namespace host
