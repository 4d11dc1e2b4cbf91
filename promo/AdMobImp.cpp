#include "promo/AdMobImp.h"

#include "host/app/Log.h"

void AdMobImp::getAd() {
    bannerID_ = infoValue("bannerID");
    initerialID_ = infoValue("initerialID");
    testDevices_ = {"Simulator",
                    "6f1c0e3a9b2d4c5e8f7a6b5c4d3e2f10",
                    "a0b1c2d3e4f5061728394a5b6c7d8e9f",
                    "0f9e8d7c6b5a49382716f5e4d3c2b1a0",
                    "1234abcd5678ef901234abcd5678ef90",
                    "deadbeefcafef00d0123456789abcdef",
                    "9a8b7c6d5e4f30211203f4e5d6c7b8a9"};
    requestBanner();
    hideBanner();
    requesInterstitial();
}

void AdMobImp::requestBanner() {
    if (!bannerView_) {
        bannerView_ = std::make_unique<host::ads::BannerView>(host::Size{0, 0},
                                                              host::ads::BannerView::kSmartBannerPortraitFlags);
        bannerView_->setAdUnitID(bannerID_);
        bannerView_->setDelegate(this);
        bannerView_->setRootViewController(viewControllerForPresentAd());
    }
    bannerView_->loadRequest(createRequest());
}

host::ads::Request AdMobImp::createRequest() const {
    return host::ads::Request{testDevices_};
}

void AdMobImp::requesInterstitial() {
    if (gadinterstitial_) gadinterstitial_->setDelegate(nullptr);
    gadinterstitial_ = std::make_unique<host::ads::Interstitial>(initerialID_);
    gadinterstitial_->setDelegate(this);
    gadinterstitial_->loadRequest(createRequest());
}

void AdMobImp::showBanner() {
    if (bannerView_) bannerView_->setHidden(false);
}

void AdMobImp::hideBanner() {
    if (bannerView_) bannerView_->setHidden(true);
}

bool AdMobImp::isInterstitialLoaded() {
    return gadinterstitial_ && gadinterstitial_->isReady();
}

void AdMobImp::showInterstitial() {
    if (!isInterstitialLoaded()) {
        requesInterstitial();
        return;
    }
    gadinterstitial_->presentFromRootViewController(viewControllerForPresentAd());
}

void AdMobImp::adViewDidReceiveAd(host::ads::BannerView& view) {
    // The client hands back the view it was asked with; it keeps its hidden flag.
    if (bannerView_) bannerView_->removeFromSuperview();
    placeAtBottomCenter(view);
}

void AdMobImp::adViewWillPresentScreen(host::ads::BannerView&) {
    host::log("adViewWillPresentScreen");
}

void AdMobImp::adViewWillDismissScreen(host::ads::BannerView&) {
    host::log("adViewWillDismissScreen");
}

void AdMobImp::adViewDidDismissScreen(host::ads::BannerView&) {
    requestBanner();
    showBanner();
    host::log("adViewDidDismissScreen");
}

void AdMobImp::interstitialWillPresentScreen(host::ads::Interstitial&) {
    postNotification(kQVInterstitialPresentNotification, "admob");
}

void AdMobImp::interstitialDidDismissScreen(host::ads::Interstitial&) {
    postNotification(kQVInterstitialFinishNotification, "admob");
    requesInterstitial();
}

void AdMobImp::interstitialDidFailToReceiveAd(host::ads::Interstitial&, const host::Error&) {
    postNotification(kQVInterstitialFailureNotification, "admob");
}
