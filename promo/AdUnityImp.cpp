/*
 * Plays Unity Ads videos and turns the client's callbacks into promotion notifications tagged
 * "unity". getAd registers this object as delegate and starts the client; the fetch callback then
 * sets _isInitialized, which showInterstitial requires. A video's start clears _reported, and its
 * completion or its hiding reports the result through deliverCallback, which sets the flag again.
 */
#include "promo/AdUnityImp.h"

AdUnityImp::~AdUnityImp() {
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    // The shared client must not keep calling a destroyed delegate.
    client.setDelegate(nullptr);
}

void AdUnityImp::getAd() {
    _appID = infoValue("appID");
    // Until the new fetch completes, showInterstitial answers kNotShown.
    _isInitialized = false;
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    client.setDelegate(this);
    client.setDebugMode(false);
    client.setTestMode(false);
    client.startWithGameId(_appID, viewControllerForPresentAd());
}

bool AdUnityImp::isInterstitialLoaded() {
    return host::ads::UnityAds::sharedInstance().canShow();
}

void AdUnityImp::showInterstitial() {
    if (!_isInitialized) {
        deliverCallback(kNotShown);
        return;
    }
    host::ads::UnityAds& client = host::ads::UnityAds::sharedInstance();
    if (client.canShow()) client.show();
}

void AdUnityImp::unityAdsVideoStarted() {
    _reported = false;
    postNotification(kQVInterstitialPresentNotification, "unity");
}

void AdUnityImp::unityAdsVideoCompleted(const std::string&, bool skipped) {
    deliverCallback(skipped ? kFailed : kFinished);
}

void AdUnityImp::unityAdsDidHide() {
    // Hiding after a completed video ends the same showing: it was reported already.
    if (!_reported) deliverCallback(kFailed);
}

void AdUnityImp::deliverCallback(unsigned result) {
    _reported = true;
    // Only kFinished posts the finish notification; kNotShown and kFailed both post the failure
    // one.
    postNotification(
        result == kFinished ? kQVInterstitialFinishNotification : kQVInterstitialFailureNotification,
        "unity");
}
