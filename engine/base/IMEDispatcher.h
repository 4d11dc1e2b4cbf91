#pragma once

#include <cstddef>
#include <memory>

#include "base/IMEDelegate.h"

namespace fern {

// Hands typed text to the attached receiver and keyboard news to every receiver, in the order they were
// made. Receivers may come and go while news is being handed out. Lives from first use to process exit.
class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();

    // Nothing for null text, a length of 0 or no attached receiver.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    bool isAnyDelegateAttachedWithIME() const;

protected:
    friend class IMEDelegate;

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

private:
    IMEDispatcher();
    ~IMEDispatcher();

    void dispatchToAll(void (IMEDelegate::*operation)(IMEKeyboardNotificationInfo&),
                       IMEKeyboardNotificationInfo& info);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace fern
