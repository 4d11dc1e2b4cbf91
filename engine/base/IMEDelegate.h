#pragma once

#include <cstddef>
#include <string>

#include "math/Geometry.h"

namespace fern {

// The keyboard's frames before and after a change, in design-resolution points with the origin at the
// bottom left, and the seconds its animation takes.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0;
};

// A receiver of typed text and keyboard news. Every receiver is known to the dispatcher from its
// construction to its destruction; the one attached receives the text, all of them hear of the keyboard.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Makes this the receiver of typed text; false while it is not known to the dispatcher.
    virtual bool attachWithIME();
    // False when this is not the attached receiver.
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    // UTF-8, `length` bytes.
    virtual void insertText(const char* text, size_t length) {}
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

}  // namespace fern
