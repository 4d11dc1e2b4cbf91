#include "shell/ios/BridgeFunctions.h"

#include <string>

#include "base/FNString.h"
#include "base/__Array.h"
#include "game/RQ_App.h"
#include "host/Analytics.h"
#include "host/Log.h"
#include "host/Paths.h"
#include "promo/QVInterface.h"

namespace {

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c > 0x7f) return false;
    }
    return true;
}

}  // namespace

void storeDocumentsPath() {
    const std::string documents = host::Paths::documents();
    // The path list holds ASCII paths only; another one is left out rather than stored damaged.
    if (!isAscii(documents)) {
        host::log("documents path is not ASCII: %s", documents.c_str());
        return;
    }
    RQ_App::getInstance()->pathList->addObject(fern::__String::createWithFormat("%s", documents.c_str()));
}

int32_t getMarketReviewedStatus() {
    return QVInterface::sharedInstance().market_reviwed_status();
}

void logAnalyticsEvent(const char* eventId) {
    host::Analytics::shared().event(eventId ? eventId : "(null)");
}
