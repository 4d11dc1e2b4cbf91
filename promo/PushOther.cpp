#include "promo/PushOther.h"

#include "base/UserDefault.h"
#include "game/BridgeFunctions.h"
#include "host/services/Analytics.h"
#include "promo/QVLinks.h"

namespace {

// The pushed message the game state holds: the text saved under "push_content".
std::string pushedMessage() {
    return fern::UserDefault::getInstance()->getStringForKey("push_content", "X");
}

}  // namespace

bool PushOther::initPush() {
    return true;
}

void PushOther::pushKKK() {
    logAnalyticsEvent("UIAlertViewApperCount");
    host::AlertView::create("", pushedMessage(), this, "取消", {"确定"})->show();
}

void PushOther::alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) {
    if (buttonIndex != 1) return;
    logAnalyticsEvent("ClickOk");
    host::Analytics& analytics = host::Analytics::shared();
    analytics.updateOnlineConfig();
    const std::optional<std::string> link = analytics.getConfigParams("adress1.5");
    // The link is the maker's remote text: it opens only as a web or store link.
    if (link && !link->empty()) QVLinks::openServerLink(*link);
}
