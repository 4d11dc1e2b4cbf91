#include "promo/AdMogoImp.h"

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/net/Reachability.h"
#include "host/views/ViewController.h"

void AdMogoImp::getAd() {
    isPad_ = host::Device::current().model.find("iPad") != std::string::npos;
    if (isPad_) {
        key_ = infoValue("padID");
        adBannerType_ = 2;
    } else {
        key_ = infoValue("phoneID");
        adBannerType_ = 1;
    }
    initAdsMoGoView();
    initAdsMoGoInterstitial();
    hideBanner();
}

void AdMogoImp::initAdsMoGoView() {
    if (adsMoGoView_) return;
    adsMoGoView_ = std::make_unique<host::ads::MogoBannerView>(key_, adBannerType_, this, true);
    adsMoGoView_->setAdsMoGoViewTypeCode(host::ads::MogoBannerView::kPlacementBottomCenter);
    adsMoGoView_->setWebBrowserDelegate(this);
    // The client keeps its view at the bottom centre of the root view.
    placeAtBottomCenter(*adsMoGoView_);
}

void AdMogoImp::initAdsMoGoInterstitial() {
    adsMoGoInterstitial_ = host::ads::MogoInterstitialManager::shareInstance().adsMogoInterstitialByAppKey(key_);
    adsMoGoInterstitial_->setDelegate(this);
    adsMoGoInterstitial_->setWebBrowserDelegate(this);
}

void AdMogoImp::showBanner() {
    initAdsMoGoView();
    adsMoGoView_->setHidden(false);
    adjustAdSize();
}

void AdMogoImp::hideBanner() {
    if (adsMoGoView_) adsMoGoView_->setHidden(true);
}

void AdMogoImp::showInterstitial() {
    initAdsMoGoInterstitial();
    adsMoGoInterstitial_->interstitialShow(true);
}

bool AdMogoImp::isInterstitialLoaded() {
    // The mediation client is not asked: any route to the internet counts as loaded.
    return host::Reachability::reachabilityForInternetConnection().currentReachabilityStatus() !=
           host::Reachability::NetworkStatus::NotReachable;
}

void AdMogoImp::adsMoGoInterstitialAdWillPresent() {
    postNotification(kQVInterstitialPresentNotification, "mogo");
}

void AdMogoImp::adsMoGoInterstitialAdDidDismiss() {
    postNotification(kQVInterstitialFinishNotification, "mogo");
}

void AdMogoImp::webBrowserWillAppear() {
    host::log("浏览器将要展示");
}

void AdMogoImp::webBrowserDidAppear() {
    host::log("浏览器已经展示");
}

void AdMogoImp::webBrowserWillClose() {
    host::log("浏览器将要关闭");
}

void AdMogoImp::webBrowserDidClosed() {
    host::log("浏览器已经关闭");
}
