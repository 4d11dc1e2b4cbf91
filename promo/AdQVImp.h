/*
 * Declares an ad source that owns its banner and interstitials and is their delegate. Beyond the
 * AdBaseImp operations it offers separate checks and show calls for the splash and button ads, so
 * a caller needs this type to reach them. getAd comes first, as it reads the IDs and fills the
 * slots.
 */
#pragma once

#include <memory>
#include <string>

#include "promo/AdBaseImp.h"
#include "promo/QVADBannerView.h"
#include "promo/QVADInterstitial.h"

// The maker's own cross-promotion ads behind the facade: one in-house banner and three in-house
// interstitials (normal, splash, button), each replaced by a fresh, loading one after it has been shown
// and closed, or when asked for while not ready.
class AdQVImp : public AdBaseImp, public QVADBannerViewDelegate, public QVADInterstitialDelegate {
public:
    // The type names mean "interstitial ad", "splash ad" and "button ad"; each is handed to the
    // interstitial when it is created.
    static constexpr const char* kNormalTypeName = "插页广告";
    static constexpr const char* kSplashTypeName = "开屏广告";
    static constexpr const char* kButtonTypeName = "按钮广告";

    using AdBaseImp::AdBaseImp;
    ~AdQVImp() override;

    void getAd() override;
    host::View* bannerView() override { return _bannerView.get(); }
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    bool isInterstitialLoaded() override;

    void requestBanner();
    void requesInterstitial();
    void requestFixInterstitial();
    void requestBtnInterstitial();
    virtual bool isInterstitialSplashLoaded();
    virtual bool isInterstitialButtonLoaded();
    virtual void showInterstitialSplash();
    // `positionTag` is passed on to the ad when it is presented; it is not used when the ad isn't
    // ready.
    virtual void showInterstitialButton(const std::string& positionTag);

    void adViewDidReceiveAd(QVADBannerView& view) override;
    void adViewDidFailToReceiveAdWithError(QVADBannerView&, const host::Error&) override {}
    void adViewDidDismissScreen(QVADBannerView& view) override;
    void interstitialWillPresentScreen(QVADInterstitial& ad) override;
    void interstitialDidDismissScreen(QVADInterstitial& ad) override;
    void interstitialDidFailToReceiveAdWithError(QVADInterstitial& ad, const host::Error& error) override;

    const std::string& bannerID() const { return _bannerID; }
    void setBannerID(const std::string& id) { _bannerID = id; }
    const std::string& initerialID() const { return _initerialID; }
    // Takes effect with the next request; the interstitial already in the slot keeps the ID it was
    // created with.
    void setIniterialID(const std::string& id) { _initerialID = id; }
    const std::string& fixIniterialID() const { return _fixIniterialID; }
    void setFixIniterialID(const std::string& id) { _fixIniterialID = id; }
    // These three pointers stay owned here. A replaced ad is released on a later main-queue turn,
    // so don't hold on to them.
    QVADInterstitial* gadinterstitial() const { return _gadinterstitial.get(); }
    QVADInterstitial* fixinterstitial() const { return _fixinterstitial.get(); }
    QVADInterstitial* btninterstitial() const { return _btninterstitial.get(); }

private:
    // Puts a new, loading interstitial in `slot`, which may be empty; an old one loses its
    // delegate at once.
    void replace(std::unique_ptr<QVADInterstitial>& slot, const std::string& adUnitID, const char* typeName);

    std::string _bannerID;
    std::string _initerialID;
    // Serves both the splash and the button interstitial.
    std::string _fixIniterialID;
    std::unique_ptr<QVADBannerView> _bannerView;
    // One slot per kind, null until its first request; dismissals are matched to these by address.
    std::unique_ptr<QVADInterstitial> _gadinterstitial;
    std::unique_ptr<QVADInterstitial> _fixinterstitial;
    std::unique_ptr<QVADInterstitial> _btninterstitial;
};
