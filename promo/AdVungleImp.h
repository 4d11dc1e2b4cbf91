/*
 * Declares the Vungle implementation of the common ad interface, which is also the SDK's delegate,
 * so requests go out and playback events come back through the same object.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/services/AdClients.h"
#include "promo/AdBaseImp.h"

// The second rewarded-video network: rewarded plays with an early-close warning.
class AdVungleImp : public AdBaseImp, public host::ads::VungleSDKDelegate {
public:
    using AdBaseImp::AdBaseImp;
    ~AdVungleImp() override;

    void getAd() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;

    // Nothing is cached here, because isInterstitialLoaded asks the SDK each time.
    void vungleSDKAdPlayableChanged(bool) override {}
    void vungleSDKwillShowAd() override;
    void vungleSDKwillCloseAdWithViewInfo(const std::vector<std::pair<std::string, std::string>>& viewInfo,
                                          bool willPresentProductSheet) override;
    void vungleSDKwillCloseProductSheet() override;

    const std::string& appID() const { return _appID; }
    host::ads::VungleSDK* sdk() const { return _sdk; }

private:
    std::string _appID;
    // Not owned: it points to the shared SDK, and null means getAd has not run.
    host::ads::VungleSDK* _sdk = nullptr;
};
