#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/views/AlertView.h"

// Puts up a platform alert for engine-side code and answers with the engine notification
// "onAlertViewClick", whose object is an engine array of the alert's tag and the tapped button's index.
class WNAlertView : public host::AlertViewDelegate {
public:
    static WNAlertView& sharedInstance();

    // With a non-empty No title the buttons are No (index 0) and OK (1); otherwise OK alone (0).
    void showAlertView(const std::string& title, int32_t tag, const std::string& message,
                       const std::string& okTitle, const std::optional<std::string>& noTitle);

    void alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) override;

private:
    WNAlertView() = default;
};
