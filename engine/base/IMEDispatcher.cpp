/*
 * Keeps the list of text receivers and the one attached among them, and passes input on. Inserted
 * text and backward deletes go to the attached receiver alone, while the four keyboard notices run
 * through dispatchToAll over the whole list. A receiver must be added before it can attach, and
 * removing it also detaches it. Since a callback may create or destroy receivers, a count of
 * running dispatches decides whether removal erases an entry or only blanks it.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace fern {

struct IMEDispatcher::Impl {
    // A receiver that goes while news is handed out leaves a null here, swept once the last dispatch ends.
    std::vector<IMEDelegate*> delegates;
    // Null or a receiver in delegates; removeDelegate clears it so that it does not outlive the
    // entry.
    IMEDelegate* attached = nullptr;
    // A depth rather than a flag, because a callback may start another dispatch.
    int dispatching = 0;
};

IMEDispatcher::IMEDispatcher() : _impl(new Impl) {}

IMEDispatcher::~IMEDispatcher() = default;

IMEDispatcher* IMEDispatcher::getInstance() {
    static IMEDispatcher dispatcher;
    return &dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate) return;
    auto& delegates = _impl->delegates;
    // A second entry would deliver each keyboard notice twice and outlast a single removal.
    if (std::find(delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate) return;
    if (_impl->attached == delegate) _impl->attached = nullptr;
    auto& delegates = _impl->delegates;
    auto found = std::find(delegates.begin(), delegates.end(), delegate);
    if (found == delegates.end()) return;
    // Erasing during a dispatch would shift later entries down by one, and the index loop would
    // skip the next receiver.
    if (_impl->dispatching) {
        *found = nullptr;
    } else {
        delegates.erase(found);
    }
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    auto& delegates = _impl->delegates;
    if (!delegate || std::find(delegates.begin(), delegates.end(), delegate) == delegates.end()) return false;
    _impl->attached = delegate;
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _impl->attached != delegate) return false;
    _impl->attached = nullptr;
    return true;
}

bool IMEDispatcher::isAnyDelegateAttachedWithIME() const {
    return _impl->attached != nullptr;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (!text || length == 0 || !_impl->attached) return;
    _impl->attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->attached) _impl->attached->deleteBackward();
}

void IMEDispatcher::dispatchToAll(void (IMEDelegate::*operation)(IMEKeyboardNotificationInfo&),
                                  IMEKeyboardNotificationInfo& info) {
    auto& delegates = _impl->delegates;
    ++_impl->dispatching;
    // By index: receivers made during the dispatch are appended and hear of it too.
    for (size_t i = 0; i < delegates.size(); ++i) {
        if (IMEDelegate* delegate = delegates[i]) std::invoke(operation, delegate, info);
    }
    // Only the outermost dispatch sweeps: a nested one brings the depth from 2 to 1 and leaves the
    // nulls, since the outer loop still holds an index into the list.
    if (--_impl->dispatching == 0) {
        delegates.erase(std::remove(delegates.begin(), delegates.end(), nullptr), delegates.end());
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    dispatchToAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    dispatchToAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    dispatchToAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    dispatchToAll(&IMEDelegate::keyboardDidHide, info);
}

}  // namespace fern
