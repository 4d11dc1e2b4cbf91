#pragma once

#include <string>

#include "host/services/AdClients.h"
#include "promo/AdBaseImp.h"

// The first rewarded-video network, usable once the client's first fetch has completed.
class AdUnityImp : public AdBaseImp, public host::ads::UnityAdsDelegate {
public:
    // Result codes of a showing.
    enum : unsigned { kNotShown = 0, kFinished = 1, kFailed = 2 };

    using AdBaseImp::AdBaseImp;
    ~AdUnityImp() override;

    void getAd() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;
    void deliverCallback(unsigned result);

    void unityAdsFetchCompleted() override { _isInitialized = true; }
    void unityAdsFetchFailed() override {}
    void unityAdsVideoStarted() override;
    void unityAdsVideoCompleted(const std::string& rewardItemKey, bool skipped) override;
    void unityAdsDidHide() override;

    bool isInitialized() const { return _isInitialized; }
    const std::string& appID() const { return _appID; }

private:
    bool _isInitialized = false;
    std::string _appID;
    // A showing already reported (finished or failed) is not reported again when its view hides.
    bool _reported = true;
};
