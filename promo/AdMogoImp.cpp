/*
 * Runs a mediation client's banner and interstitial under one key. getAd picks the key by device
 * kind and then sets up both ads; showing either one goes through its init method again, so a
 * missing banner is created and the interstitial is fetched anew. The browser callbacks only log.
 */
#include "promo/AdMogoImp.h"

#include "host/app/Device.h"
#include "host/app/Log.h"
#include "host/net/Reachability.h"
#include "host/views/ViewController.h"

void AdMogoImp::getAd() {
    // Any model name containing "iPad" counts. The key and banner type must be chosen before the
    // two init calls, which use them.
    _isPad = host::Device::current().model.find("iPad") != std::string::npos;
    if (_isPad) {
        _key = infoValue("padID");
        _adBannerType = 2;
    } else {
        _key = infoValue("phoneID");
        _adBannerType = 1;
    }
    initAdsMoGoView();
    initAdsMoGoInterstitial();
    hideBanner();
}

// Does nothing once the view exists, so the key and banner type of the first call stay in force.
void AdMogoImp::initAdsMoGoView() {
    if (_adsMoGoView) return;
    _adsMoGoView = std::make_unique<host::ads::MogoBannerView>(_key, _adBannerType, this, true);
    _adsMoGoView->setAdsMoGoViewTypeCode(host::ads::MogoBannerView::kPlacementBottomCenter);
    _adsMoGoView->setWebBrowserDelegate(this);
    // The client keeps its view at the bottom centre of the root view.
    placeAtBottomCenter(*_adsMoGoView);
}

// The interstitial belongs to the client's shared manager; only a plain pointer is kept, and both
// delegates are set again on each call.
void AdMogoImp::initAdsMoGoInterstitial() {
    _adsMoGoInterstitial =
        host::ads::MogoInterstitialManager::shareInstance().adsMogoInterstitialByAppKey(_key);
    _adsMoGoInterstitial->setDelegate(this);
    _adsMoGoInterstitial->setWebBrowserDelegate(this);
}

void AdMogoImp::showBanner() {
    initAdsMoGoView();
    _adsMoGoView->setHidden(false);
    adjustAdSize();
}

void AdMogoImp::hideBanner() {
    if (_adsMoGoView) _adsMoGoView->setHidden(true);
}

void AdMogoImp::showInterstitial() {
    initAdsMoGoInterstitial();
    _adsMoGoInterstitial->interstitialShow(true);
}

bool AdMogoImp::isInterstitialLoaded() {
    // The mediation client is not asked: any route to the internet counts as loaded.
    return host::Reachability::reachabilityForInternetConnection().currentReachabilityStatus() !=
           host::Reachability::NetworkStatus::NotReachable;
}

void AdMogoImp::adsMoGoInterstitialAdWillPresent() {
    postNotification(kQVInterstitialPresentNotification, "mogo");
}

// Nothing is reloaded here, as showInterstitial asks the manager for the interstitial each time.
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
