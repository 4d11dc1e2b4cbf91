#pragma once

#include "host/views/AlertView.h"

// The message the maker pushes to the game: an alert with the saved message text whose OK button opens
// the link the remote parameter "adress1.5" holds. Showing it and tapping OK are counted as events. The
// object must outlive its alert (the alert holds it weakly).
class PushOther : public host::AlertViewDelegate {
public:
    bool initPush();
    void pushKKK();

    void alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) override;
};
