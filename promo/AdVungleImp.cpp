/*
 * Plays rewarded Vungle videos and reports them as notifications tagged "vungle". getAd stores the
 * shared SDK in _sdk and starts it; until then the other methods find a null pointer and do
 * nothing or answer false. After a successful playAd the outcome arrives through the delegate
 * callbacks, where the view information decides between finish and failure.
 */
#include "promo/AdVungleImp.h"

#include "host/app/Log.h"

AdVungleImp::~AdVungleImp() {
    // Without getAd there is no registration to undo.
    if (_sdk) _sdk->setDelegate(nullptr);
}

void AdVungleImp::getAd() {
    _appID = infoValue("appID");
    _sdk = &host::ads::VungleSDK::sharedSDK();
    _sdk->setDelegate(this);
    _sdk->startWithAppId(_appID);
}

bool AdVungleImp::isInterstitialLoaded() {
    return _sdk && _sdk->isAdPlayable();
}

void AdVungleImp::showInterstitial() {
    if (!_sdk) return;
    // The incentivized option comes with the texts of the warning for a player who closes early:
    // title, body, close button and continue button.
    const host::Dictionary options{
        {host::ads::kVunglePlayAdOptionKeyIncentivized, true},
        {host::ads::kVunglePlayAdOptionKeyIncentivizedAlertTitleText, std::string("注意!")},
        {host::ads::kVunglePlayAdOptionKeyIncentivizedAlertBodyText,
         std::string("如果视频没有播放结束，你不会获得奖励！你确定提前关闭么？")},
        {host::ads::kVunglePlayAdOptionKeyIncentivizedAlertCloseButtonText, std::string("关闭")},
        {host::ads::kVunglePlayAdOptionKeyIncentivizedAlertContinueButtonText, std::string("继续观看")},
    };
    host::Error error;
    if (!_sdk->playAd(viewControllerForPresentAd(), options, &error)) {
        host::log("error = %s", error.description().c_str());
    }
}

void AdVungleImp::vungleSDKwillShowAd() {
    host::log("An ad is about to be played!");
    postNotification(kQVInterstitialPresentNotification, "vungle");
}

void AdVungleImp::vungleSDKwillCloseAdWithViewInfo(
    const std::vector<std::pair<std::string, std::string>>& viewInfo, bool willPresentProductSheet) {
    // Only the exact text "1" counts as a full view: a missing key or a value such as "true" gives
    // a failure. If the key came twice, the last one would decide.
    bool completed = false;
    for (const auto& [key, value] : viewInfo) {
        if (key == "completedView") completed = value == "1";
    }
    postNotification(completed ? kQVInterstitialFinishNotification : kQVInterstitialFailureNotification,
                     "vungle");
    // The product sheet affects only the log, since the result is already posted.
    if (willPresentProductSheet) {
        host::log("The ad presented was tapped and the user is now being shown the App Product Sheet");
    } else {
        host::log("The ad presented was not tapped - the user has returned to the app");
    }
    host::log("ViewInfo Dictionary:");
    for (const auto& [key, value] : viewInfo) host::log("%s : %s", key.c_str(), value.c_str());
}

void AdVungleImp::vungleSDKwillCloseProductSheet() {
    host::log("The user has downloaded an advertised application and is now returning to the main app");
}
