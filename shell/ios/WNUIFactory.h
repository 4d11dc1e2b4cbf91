#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/views/Button.h"
#include "host/views/Label.h"

namespace host {
class AlertViewDelegate;
}

// Small view utilities of the promotion code: label and button factories, alert shortcuts, a dotted
// separator line, the preferred language, view rotation and an endless pulse.
class WNUIFactory {
public:
    // A label on a clear background. The font name "system" and "system_bold" give the system font and
    // its bold weight; any other name, the font of that name.
    static std::unique_ptr<host::Label> customLabelWithFrame(const host::Rect& frame, const std::string& text,
                                                             const host::Color& textColor,
                                                             const std::string& textFont, float textSize,
                                                             host::TextAlignment textAlignment);
    // A custom button with the bundle image as its normal background. A frame of width or height 0
    // takes the image's size (keeping its origin).
    static std::unique_ptr<host::Button> customButtonWithImage(const std::string& image, host::Rect frame,
                                                               const std::string& title,
                                                               const std::string& titleFont,
                                                               const host::Color& titleColor,
                                                               double titleSize, int32_t tag);

    static void showAlertViewWithTitle(const std::string& title, const std::string& message,
                                       host::AlertViewDelegate* delegate, int32_t tag,
                                       const std::string& cancelButtonTitle,
                                       const std::string& otherButtonTitles);
    // An alert with no message and one plain text field.
    static void showTextFieldAlertViewWithTitle(const std::string& title, host::AlertViewDelegate* delegate,
                                                int32_t tag, const std::string& cancelButtonTitle,
                                                const std::string& otherButtonTitles);

    // Dashes, each followed by two blanks except the last (one blank): 155 on a pad, 59 elsewhere.
    static std::string stringForTableViewDotLine();
    // The first of the user's languages (logged); empty when there is none.
    static std::string getPreferredLanguage();

    // Turns the view by a quarter turn (or `rotation` radians) and moves its turned frame to (0, 0).
    static void rotateView(host::View& view);
    static void rotateView(host::View& view, float rotation);

    static bool network();

    // Scales the view up, down and back once a second, for as long as it lives or until stopLoopPop.
    static void loopPop(host::View& view);
    static void stopLoopPop(host::View& view);
};
