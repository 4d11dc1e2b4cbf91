#include "promo/AdQVImp.h"

#include "host/app/RunLoop.h"

AdQVImp::~AdQVImp() {
    for (auto* slot : {&gadinterstitial_, &fixinterstitial_, &btninterstitial_}) {
        if (*slot) (*slot)->setDelegate(nullptr);
    }
    if (bannerView_) bannerView_->setDelegate(nullptr);
}

void AdQVImp::getAd() {
    bannerID_ = infoValue("bannerID");
    initerialID_ = infoValue("initerialID");
    fixIniterialID_ = infoValue("fixIniterialID");
    requestBanner();
    hideBanner();
    requesInterstitial();
    requestFixInterstitial();
    requestBtnInterstitial();
}

void AdQVImp::requestBanner() {
    if (!bannerView_) {
        bannerView_ = std::make_unique<QVADBannerView>(QVADAdSize{{0, 0}, 1});
        bannerView_->setAdUnitID(bannerID_);
        bannerView_->setDelegate(this);
        bannerView_->setRootViewController(viewControllerForPresentAd());
    }
    bannerView_->loadRequest(QVADRequest::request());
}

void AdQVImp::replace(std::unique_ptr<QVADInterstitial>& slot, const std::string& adUnitID, const char* typeName) {
    if (slot) {
        slot->setDelegate(nullptr);
        // The old one may be the caller of this (its dismissal): it is released on the next turn.
        std::shared_ptr<QVADInterstitial> old(slot.release());
        host::dispatchMain([old] {});
    }
    slot = std::make_unique<QVADInterstitial>(adUnitID, typeName);
    slot->setDelegate(this);
    slot->loadRequest(QVADRequest::request());
}

void AdQVImp::requesInterstitial() {
    replace(gadinterstitial_, initerialID_, kNormalTypeName);
}

void AdQVImp::requestFixInterstitial() {
    replace(fixinterstitial_, fixIniterialID_, kSplashTypeName);
}

void AdQVImp::requestBtnInterstitial() {
    replace(btninterstitial_, fixIniterialID_, kButtonTypeName);
}

void AdQVImp::showBanner() {
    if (bannerView_) bannerView_->setHidden(false);
}

void AdQVImp::hideBanner() {
    if (bannerView_) bannerView_->setHidden(true);
}

bool AdQVImp::isInterstitialLoaded() {
    return gadinterstitial_ && gadinterstitial_->isReady();
}

bool AdQVImp::isInterstitialSplashLoaded() {
    return fixinterstitial_ && fixinterstitial_->isReady();
}

bool AdQVImp::isInterstitialButtonLoaded() {
    return btninterstitial_ && btninterstitial_->isReady();
}

void AdQVImp::showInterstitial() {
    if (!isInterstitialLoaded()) {
        requesInterstitial();
        return;
    }
    gadinterstitial_->presentFromRootViewController(viewControllerForPresentAd());
}

void AdQVImp::showInterstitialSplash() {
    if (!isInterstitialSplashLoaded()) {
        requestFixInterstitial();
        return;
    }
    fixinterstitial_->presentFromRootViewControllerAsSplash(viewControllerForPresentAd());
}

void AdQVImp::showInterstitialButton(const std::string& positionTag) {
    if (isInterstitialButtonLoaded()) {
        btninterstitial_->presentFromRootViewControllerAsButton(viewControllerForPresentAd(), positionTag);
    } else {
        requestBtnInterstitial();
    }
}

void AdQVImp::adViewDidReceiveAd(QVADBannerView& view) {
    view.removeFromSuperview();
    placeAtBottomCenter(view);
}

void AdQVImp::adViewDidDismissScreen(QVADBannerView&) {
    requestBanner();
    showBanner();
}

void AdQVImp::interstitialWillPresentScreen(QVADInterstitial&) {
    postNotification(kQVInterstitialPresentNotification, "quorvane");
}

void AdQVImp::interstitialDidDismissScreen(QVADInterstitial& ad) {
    if (&ad == btninterstitial_.get()) {
        requestBtnInterstitial();
    } else if (&ad == gadinterstitial_.get()) {
        requesInterstitial();
    } else if (&ad == fixinterstitial_.get()) {
        requestFixInterstitial();
    }
    postNotification(kQVInterstitialFinishNotification, "quorvane");
}

void AdQVImp::interstitialDidFailToReceiveAdWithError(QVADInterstitial&, const host::Error&) {
    postNotification(kQVInterstitialFailureNotification, "quorvane");
}
