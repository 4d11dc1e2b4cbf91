/*
 * Declares an ad source that is also the delegate of its own banner and interstitial. Calls come
 * in through the AdBaseImp operations, and results come back through the delegate methods. getAd
 * has to run first, since it fills in the IDs that the requests use.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/services/AdClients.h"
#include "promo/AdBaseImp.h"

// The banner-and-interstitial network: one banner view for life, one interstitial at a time, replaced
// after each dismissal and whenever a show finds it not ready.
class AdMobImp : public AdBaseImp,
                 public host::ads::BannerViewDelegate,
                 public host::ads::InterstitialDelegate {
public:
    using AdBaseImp::AdBaseImp;

    void getAd() override;
    host::View* bannerView() override { return _bannerView.get(); }
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;

    void requestBanner();
    // Drops the present interstitial, ready or not, and starts loading a new one.
    void requesInterstitial();
    host::ads::Request createRequest() const;

    void adViewDidReceiveAd(host::ads::BannerView& view) override;
    void adViewWillPresentScreen(host::ads::BannerView& view) override;
    void adViewWillDismissScreen(host::ads::BannerView& view) override;
    void adViewDidDismissScreen(host::ads::BannerView& view) override;
    void interstitialWillPresentScreen(host::ads::Interstitial& ad) override;
    void interstitialDidDismissScreen(host::ads::Interstitial& ad) override;
    void interstitialDidFailToReceiveAd(host::ads::Interstitial& ad, const host::Error& error) override;

    const std::string& bannerID() const { return _bannerID; }
    const std::string& initerialID() const { return _initerialID; }
    const std::vector<std::string>& testDevices() const { return _testDevices; }
    // Still owned here and gone after the next requesInterstitial, so callers shouldn't keep the
    // pointer.
    host::ads::Interstitial* gadinterstitial() const { return _gadinterstitial.get(); }

private:
    // Both IDs come from the settings dictionary in getAd and are empty when it lacks them.
    std::string _bannerID;
    std::string _initerialID;
    std::vector<std::string> _testDevices;
    // Null until the first requestBanner, which is why showing and hiding check it.
    std::unique_ptr<host::ads::BannerView> _bannerView;
    std::unique_ptr<host::ads::Interstitial> _gadinterstitial;
};
