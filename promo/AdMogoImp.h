/*
 * Declares an ad source that acts as the delegate of both the mediation client's ads and its web
 * browser. The client gets its presenting controller from here and reports presenting and
 * dismissal back, which become notifications. getAd must come first, because it sets the key that
 * both ads use.
 */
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
    host::View* bannerView() override { return _adsMoGoView.get(); }
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;

    void initAdsMoGoView();
    void initAdsMoGoInterstitial();
    void adjustAdSize() {}

    host::ViewController* viewControllerForPresentingModalView() override {
        return viewControllerForPresentAd();
    }
    // Brings the banner back: showBanner creates the view if there is none and unhides it.
    void adsMoGoDeleteAd() override { showBanner(); }
    bool adsMoGoShouldShowQAView() override { return false; }
    void adsMoGoInterstitialAdWillPresent() override;
    void adsMoGoInterstitialAdDidDismiss() override;
    void webBrowserWillAppear() override;
    void webBrowserDidAppear() override;
    void webBrowserWillClose() override;
    void webBrowserDidClosed() override;

    bool isPad() const { return _isPad; }
    std::int32_t adBannerType() const { return _adBannerType; }
    const std::string& key() const { return _key; }
    host::ads::MogoInterstitial* adsMoGoInterstitial() const { return _adsMoGoInterstitial; }

private:
    bool _isPad = false;
    // 0 before getAd, then 2 on an iPad and 1 on other devices.
    std::int32_t _adBannerType = 0;
    // The dictionary's "padID" or "phoneID", or empty when that entry is absent.
    std::string _key;
    std::unique_ptr<host::ads::MogoBannerView> _adsMoGoView;
    // Not owned, unlike the banner view; null until initAdsMoGoInterstitial has run.
    host::ads::MogoInterstitial* _adsMoGoInterstitial = nullptr;
};
