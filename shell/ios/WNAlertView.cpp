/*
 * Shows platform alerts and passes the tapped button on to the engine as a notification. One
 * shared instance is the delegate of each alert shown here and keeps nothing per alert, so
 * listeners tell answers apart by the tag.
 */
#include "shell/ios/WNAlertView.h"

#include "base/FNInteger.h"
#include "base/NotificationCenter.h"
#include "base/__Array.h"
#include "host/app/Log.h"

WNAlertView& WNAlertView::sharedInstance() {
    static WNAlertView instance;
    return instance;
}

void WNAlertView::showAlertView(const std::string& title, int32_t tag, const std::string& message,
                                const std::string& okTitle, const std::optional<std::string>& noTitle) {
    host::log("b1 = %s, b2 = %s", okTitle.c_str(), noTitle ? noTitle->c_str() : "(null)");
    auto alert = host::AlertView::create(title, message, this, "", {});
    alert->setTag(tag);
    // Button indexes follow the order of adding, so No has to go in before OK; an absent or empty
    // title leaves OK at 0.
    if (noTitle && !noTitle->empty()) alert->addButtonWithTitle(*noTitle);
    alert->addButtonWithTitle(okTitle);
    alert->show();
}

void WNAlertView::alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) {
    fern::__NotificationCenter* center = fern::__NotificationCenter::getInstance();
    fern::__Array* answer = fern::__Array::create(fern::__Integer::create(alertView.tag()),
                                                  fern::__Integer::create(static_cast<int>(buttonIndex)));
    center->postNotification("onAlertViewClick", answer);
}
