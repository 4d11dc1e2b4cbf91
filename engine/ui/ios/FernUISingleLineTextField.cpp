/*
 * Insets the field's text area, using one rectangle for both shown and edited text so the text
 * does not shift when editing starts, and answers the class-name test with its own name first,
 * then the base's.
 */
#include "ui/ios/FernUISingleLineTextField.h"

#include "ui/ios/UIEditBoxImplIOS_objc.h"

host::Rect FernUISingleLineTextField::textRectForBounds(const host::Rect& bounds) const {
    return FernUITextInputInsetRect(bounds);
}

host::Rect FernUISingleLineTextField::editingRectForBounds(const host::Rect& bounds) const {
    return textRectForBounds(bounds);
}

bool FernUISingleLineTextField::isKindOfClassNamed(const std::string& className) const {
    return className == "FernUISingleLineTextField" || host::TextField::isKindOfClassNamed(className);
}

void FernUISingleLineTextField::fnui_setDelegate(UIEditBoxImplIOS_objc* delegate) {
    setDelegate(delegate);
}
