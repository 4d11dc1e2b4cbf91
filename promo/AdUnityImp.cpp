#include "promo/AdUnityImp.h"

AdUnityImp::~AdUnityImp() {
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    client.setDelegate(nullptr);
}

void AdUnityImp::getAd() {
    appID_ = infoValue("appID");
    isInitialized_ = false;
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    client.setDelegate(this);
    client.setDebugMode(false);
    client.setTestMode(false);
    client.startWithGameId(appID_, viewControllerForPresentAd());
}

bool AdUnityImp::isInterstitialLoaded() {
    return host::ads::UnityAds::sharedInstance().canShow();
}

void AdUnityImp::showInterstitial() {
    if (!isInitialized_) {
        deliverCallback(kNotShown);
        return;
    }
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    if (client.canShow()) client.show();
}

void AdUnityImp::unityAdsVideoStarted() {
    reported_ = false;
    postNotification(kQVInterstitialPresentNotification, "unity");
}

void AdUnityImp::unityAdsVideoCompleted(const std::string&, bool skipped) {
    deliverCallback(skipped ? kFailed : kFinished);
}

void AdUnityImp::unityAdsDidHide() {
    // Hiding after a completed video ends the same showing: it was reported already.
    if (!reported_) deliverCallback(kFailed);
}

void AdUnityImp::deliverCallback(unsigned result) {
    reported_ = true;
    postNotification(result == kFinished ? kQVInterstitialFinishNotification : kQVInterstitialFailureNotification,
                     "unity");
}
