#pragma once

#include "host/views/ViewController.h"

// The controller whose view is the engine's GL view. It tells the engine application when a rotation
// has changed the view's size.
class RootViewController : public host::ViewController {
public:
    // Only the two landscape orientations (systems before 6.0).
    bool shouldAutorotateToInterfaceOrientation(host::Application::InterfaceOrientation orientation) override;
    // All but upside down.
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override;
    // Hands the GL view's size in pixels to the engine application.
    void didRotateFromInterfaceOrientation(host::Application::InterfaceOrientation from) override;
};
