/*
 * Loads one in-house banner and three interstitials and keeps a replacement coming for each
 * interstitial. getAd reads the IDs and starts all four loads; the show methods present what is
 * ready or else request it again. A dismissal comes back through the delegate, refills the slot it
 * came from and is then announced. All interstitial requests go through replace, which also sees
 * to the old ad's release.
 */
#include "promo/AdQVImp.h"

#include "host/app/RunLoop.h"

// The ads are members and are destroyed after this body, so their delegate is cleared first to
// keep them from calling a half-destroyed object.
AdQVImp::~AdQVImp() {
    for (auto* slot : {&_gadinterstitial, &_fixinterstitial, &_btninterstitial}) {
        if (*slot) (*slot)->setDelegate(nullptr);
    }
    if (_bannerView) _bannerView->setDelegate(nullptr);
}

void AdQVImp::getAd() {
    _bannerID = infoValue("bannerID");
    _initerialID = infoValue("initerialID");
    _fixIniterialID = infoValue("fixIniterialID");
    // The banner is requested before it is hidden, since the request creates the view.
    requestBanner();
    hideBanner();
    requesInterstitial();
    requestFixInterstitial();
    requestBtnInterstitial();
}

// The unit ID is read only when the view is created; later calls load into the same view.
void AdQVImp::requestBanner() {
    if (!_bannerView) {
        _bannerView = std::make_unique<QVADBannerView>(QVADAdSize{{0, 0}, 1});
        _bannerView->setAdUnitID(_bannerID);
        _bannerView->setDelegate(this);
        _bannerView->setRootViewController(viewControllerForPresentAd());
    }
    _bannerView->loadRequest(QVADRequest::request());
}

void AdQVImp::replace(std::unique_ptr<QVADInterstitial>& slot, const std::string& adUnitID,
                      const char* typeName) {
    if (slot) {
        slot->setDelegate(nullptr);
        // The old one may be the caller of this (its dismissal): it is released on the next turn.
        std::shared_ptr<QVADInterstitial> old(slot.release());
        // The empty task exists to hold the old ad: the ad dies with it, after the current call
        // has returned. A shared_ptr keeps the lambda copyable, which a captured unique_ptr
        // wouldn't.
        host::dispatchMain([old] {});
    }
    slot = std::make_unique<QVADInterstitial>(adUnitID, typeName);
    slot->setDelegate(this);
    slot->loadRequest(QVADRequest::request());
}

void AdQVImp::requesInterstitial() {
    replace(_gadinterstitial, _initerialID, kNormalTypeName);
}

void AdQVImp::requestFixInterstitial() {
    replace(_fixinterstitial, _fixIniterialID, kSplashTypeName);
}

// Uses the same unit ID as the splash ad; only the type name tells the two requests apart.
void AdQVImp::requestBtnInterstitial() {
    replace(_btninterstitial, _fixIniterialID, kButtonTypeName);
}

void AdQVImp::showBanner() {
    if (_bannerView) _bannerView->setHidden(false);
}

void AdQVImp::hideBanner() {
    if (_bannerView) _bannerView->setHidden(true);
}

bool AdQVImp::isInterstitialLoaded() {
    return _gadinterstitial && _gadinterstitial->isReady();
}

bool AdQVImp::isInterstitialSplashLoaded() {
    return _fixinterstitial && _fixinterstitial->isReady();
}

bool AdQVImp::isInterstitialButtonLoaded() {
    return _btninterstitial && _btninterstitial->isReady();
}

void AdQVImp::showInterstitial() {
    if (!isInterstitialLoaded()) {
        requesInterstitial();
        return;
    }
    _gadinterstitial->presentFromRootViewController(viewControllerForPresentAd());
}

// An ad that isn't ready is replaced by a fresh request and nothing is presented in this call.
void AdQVImp::showInterstitialSplash() {
    if (!isInterstitialSplashLoaded()) {
        requestFixInterstitial();
        return;
    }
    _fixinterstitial->presentFromRootViewControllerAsSplash(viewControllerForPresentAd());
}

void AdQVImp::showInterstitialButton(const std::string& positionTag) {
    if (isInterstitialButtonLoaded()) {
        _btninterstitial->presentFromRootViewControllerAsButton(viewControllerForPresentAd(), positionTag);
    } else {
        requestBtnInterstitial();
    }
}

// Taken out and added again, so the position is worked out from the view's present size.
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

// The slot is found by comparing addresses. It is refilled before the notification, so an observer
// already finds the new ad there; `ad` itself stays alive meanwhile because replace puts off its
// release.
void AdQVImp::interstitialDidDismissScreen(QVADInterstitial& ad) {
    if (&ad == _btninterstitial.get()) {
        requestBtnInterstitial();
    } else if (&ad == _gadinterstitial.get()) {
        requesInterstitial();
    } else if (&ad == _fixinterstitial.get()) {
        requestFixInterstitial();
    }
    postNotification(kQVInterstitialFinishNotification, "quorvane");
}

void AdQVImp::interstitialDidFailToReceiveAdWithError(QVADInterstitial&, const host::Error&) {
    postNotification(kQVInterstitialFailureNotification, "quorvane");
}
