#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/services/AdClients.h"
#include "promo/AdBaseImp.h"

// The mediation network: one banner view keyed by device kind, and the client's interstitial for the
// same key. An interstitial counts as loaded whenever the internet is reachable.
class AdMogoImp : public AdBaseImp, public host::ads::MogoDelegate, public host::ads::MogoWebBrowserDelegate {
public:
    using AdBaseImp::AdBaseImp;

    void getAd() override;
    host::View* bannerView() override { return adsMoGoView_.get(); }
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;

    void initAdsMoGoView();
    void initAdsMoGoInterstitial();
    void adjustAdSize() {}

    host::ViewController* viewControllerForPresentingModalView() override { return viewControllerForPresentAd(); }
    void adsMoGoDeleteAd() override { showBanner(); }
    bool adsMoGoShouldShowQAView() override { return false; }
    void adsMoGoInterstitialAdWillPresent() override;
    void adsMoGoInterstitialAdDidDismiss() override;
    void webBrowserWillAppear() override;
    void webBrowserDidAppear() override;
    void webBrowserWillClose() override;
    void webBrowserDidClosed() override;

    bool isPad() const { return isPad_; }
    std::int32_t adBannerType() const { return adBannerType_; }
    const std::string& key() const { return key_; }
    host::ads::MogoInterstitial* adsMoGoInterstitial() const { return adsMoGoInterstitial_; }

private:
    bool isPad_ = false;
    std::int32_t adBannerType_ = 0;
    std::string key_;
    std::unique_ptr<host::ads::MogoBannerView> adsMoGoView_;
    host::ads::MogoInterstitial* adsMoGoInterstitial_ = nullptr;
};
