/*
 * Ties each receiver's lifetime to the dispatcher: construction registers it, destruction removes
 * it, and attach and detach requests are passed on with the object itself.
 */
#include "base/IMEDelegate.h"

#include "base/IMEDispatcher.h"

namespace fern {

IMEDelegate::IMEDelegate() {
    IMEDispatcher::getInstance()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    // Static because the returned reference must outlive the call.
    static const std::string empty;
    return empty;
}

}  // namespace fern
