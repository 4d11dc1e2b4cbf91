#include "game/BridgeFunctions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/FNString.h"
#include "base/__Array.h"
#include "game/RQ_App.h"
#include "host/services/Analytics.h"
#include "host/app/Log.h"
#include "host/data/Paths.h"
#include "host/data/PlistValue.h"
#include "promo/PushOther.h"
#include "promo/QVAdManager.h"
#include "promo/QVInterface.h"
#include "promo/QVSettings.h"
#include "shell/ios/GameKitHelper.h"

namespace {

constexpr const char* kLeaderboard = "com.pembrookvaleinc.tarnhop.score";

// A remote parameter, after refreshing the service's parameters for the built-in key.
std::optional<std::string> onlineParameter(const char* name) {
    host::Analytics& analytics = host::Analytics::shared();
    analytics.updateOnlineConfigWithAppkey(QVSettings::kAnalyticsAppKey);
    return analytics.onlineConfigParams(fern::stringFormat("%s", name ? name : ""));
}

// Leading decimal digits, as the platform reads a string as an integer.
int32_t onlineInteger(const char* name, int32_t absent) {
    const std::optional<std::string> value = onlineParameter(name);
    return value ? host::PlistValue(*value).intValue() : absent;
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c > 0x7f) return false;
    }
    return true;
}

}  // namespace

void logAnalyticsEvent(const char* eventId) {
    host::Analytics::shared().event(eventId ? eventId : "(null)");
}

void showBannerAd() {
    QVAdManager::sharedInstance().showBanner();
}

void showUnsafeInterstitialAd() {
    QVAdManager::sharedInstance().showUnsafeInterstitial();
}

void showPushOther() {
    // Each alert holds its object weakly, so every object made here lives as long as the process.
    static std::vector<std::unique_ptr<PushOther>> shown;
    auto push = std::make_unique<PushOther>();
    push->initPush();
    shown.push_back(std::move(push));
    shown.back()->pushKKK();
}

int32_t getSoundSwitchParam() {
    return onlineInteger("sound1.0", 0);
}

int32_t getInterstitialFrequencyParam() {
    return onlineInteger("chaping", 0);
}

int32_t getOnlineIntParam(const char* name) {
    return onlineInteger(name, -1);
}

const char* getOnlineStringParam(const char* name) {
    const std::optional<std::string> value = onlineParameter(name);
    if (!value) return "";
    // Autoreleased: the text lives until the pool drains, like the platform string it stands for.
    fern::__String* text = fern::__String::create(*value);
    return text ? text->getCString() : "";
}

void storeDocumentsPath() {
    const std::string documents = host::Paths::documents();
    // The path list holds ASCII paths only; another one is left out rather than stored damaged.
    if (!isAscii(documents)) {
        host::log("documents path is not ASCII: %s", documents.c_str());
        return;
    }
    RQ_App::getInstance()->pathList->addObject(fern::__String::createWithFormat("%s", documents.c_str()));
}

void showGameCenterLeaderboard() {
    GameKitHelper::sharedHelper().showLeaderboard();
}

void submitGameCenterScore(int32_t score) {
    GameKitHelper::sharedHelper().submitScore(static_cast<int64_t>(score), kLeaderboard);
}

int32_t getMarketReviewedStatus() {
    return QVInterface::sharedInstance().market_reviwed_status();
}
