#pragma once

#include "host/views/NavigationController.h"

// Every navigation controller of the process (the game service's screens, the mail composer, those the
// ad clients present) keeps automatic keyboard dismissal, stays in portrait and hides the status bar.
class UINavigationControllerKeyboardDismiss : public host::NavigationController::Category {
public:
    // Puts the answers in force for the rest of the process.
    static void install();

    bool disablesAutomaticKeyboardDismissal(host::NavigationController& controller) override;
    // Portrait and portrait upside down (systems before 6.0).
    bool shouldAutorotateToInterfaceOrientation(host::NavigationController& controller,
                                                host::Application::InterfaceOrientation orientation) override;
    // Portrait only.
    unsigned supportedInterfaceOrientations(host::NavigationController& controller) override;
    bool shouldAutorotate(host::NavigationController& controller) override;
    bool prefersStatusBarHidden(host::NavigationController& controller) override;
};
