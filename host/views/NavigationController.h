#pragma once

#include "host/views/ViewController.h"

namespace host {

// A controller that stacks screens, the kind the game service's screens and the mail composer are. An
// application may replace what every navigation controller of the process answers (the platform lets
// a category of the application do that to the whole class); without one they answer as any
// controller does and keep automatic keyboard dismissal.
class NavigationController : public ViewController {
public:
    class Category {
    public:
        virtual ~Category() = default;
        virtual bool disablesAutomaticKeyboardDismissal(NavigationController& controller) = 0;
        virtual bool shouldAutorotateToInterfaceOrientation(
            NavigationController& controller, Application::InterfaceOrientation orientation) = 0;
        virtual unsigned supportedInterfaceOrientations(NavigationController& controller) = 0;
        virtual bool shouldAutorotate(NavigationController& controller) = 0;
        virtual bool prefersStatusBarHidden(NavigationController& controller) = 0;
    };

    // Not owned; null restores the class's own answers.
    static void setCategory(Category* category);

    virtual bool disablesAutomaticKeyboardDismissal();
    bool shouldAutorotateToInterfaceOrientation(Application::InterfaceOrientation orientation) override;
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override;
};

}  // namespace host
