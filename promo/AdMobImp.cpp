/*
 * Loads and shows a network's banner and interstitial and passes the interstitial's events on as
 * notifications. getAd reads the IDs and starts both loads; the client then reports back through
 * the delegate methods, which place the banner, reload it or post a notification.
 */
#include "promo/AdMobImp.h"

#include "host/app/Log.h"

void AdMobImp::getAd() {
    _bannerID = infoValue("bannerID");
    _initerialID = infoValue("initerialID");
    _testDevices = {"Simulator",
                    "6f1c0e3a9b2d4c5e8f7a6b5c4d3e2f10",
                    "a0b1c2d3e4f5061728394a5b6c7d8e9f",
                    "0f9e8d7c6b5a49382716f5e4d3c2b1a0",
                    "1234abcd5678ef901234abcd5678ef90",
                    "deadbeefcafef00d0123456789abcdef",
                    "9a8b7c6d5e4f30211203f4e5d6c7b8a9"};
    // The IDs must be set by now, as the ads are created with them. Hiding comes after
    // requestBanner because the view doesn't exist before it.
    requestBanner();
    hideBanner();
    requesInterstitial();
}

// The unit ID, delegate and root controller are set once, when the view is created; later calls
// only load another ad into it.
void AdMobImp::requestBanner() {
    if (!_bannerView) {
        _bannerView = std::make_unique<host::ads::BannerView>(
            host::Size{0, 0}, host::ads::BannerView::kSmartBannerPortraitFlags);
        _bannerView->setAdUnitID(_bannerID);
        _bannerView->setDelegate(this);
        _bannerView->setRootViewController(viewControllerForPresentAd());
    }
    _bannerView->loadRequest(createRequest());
}

host::ads::Request AdMobImp::createRequest() const {
    return host::ads::Request{_testDevices};
}

void AdMobImp::requesInterstitial() {
    // Cut off before the assignment below destroys the old ad, so that it can't call back while
    // going away.
    if (_gadinterstitial) _gadinterstitial->setDelegate(nullptr);
    _gadinterstitial = std::make_unique<host::ads::Interstitial>(_initerialID);
    _gadinterstitial->setDelegate(this);
    _gadinterstitial->loadRequest(createRequest());
}

void AdMobImp::showBanner() {
    if (_bannerView) _bannerView->setHidden(false);
}

void AdMobImp::hideBanner() {
    if (_bannerView) _bannerView->setHidden(true);
}

bool AdMobImp::isInterstitialLoaded() {
    return _gadinterstitial && _gadinterstitial->isReady();
}

// When nothing is ready this call shows nothing: it starts a new load, and a later call can
// present the result.
void AdMobImp::showInterstitial() {
    if (!isInterstitialLoaded()) {
        requesInterstitial();
        return;
    }
    _gadinterstitial->presentFromRootViewController(viewControllerForPresentAd());
}

// The view joins the root view only here, when an ad has arrived, so its size is read at that
// time.
void AdMobImp::adViewDidReceiveAd(host::ads::BannerView& view) {
    // The client hands back the view it was asked with; it keeps its hidden flag.
    if (_bannerView) _bannerView->removeFromSuperview();
    placeAtBottomCenter(view);
}

void AdMobImp::adViewWillPresentScreen(host::ads::BannerView&) {
    host::log("adViewWillPresentScreen");
}

void AdMobImp::adViewWillDismissScreen(host::ads::BannerView&) {
    host::log("adViewWillDismissScreen");
}

// Leaves the banner visible, even if hideBanner was called in the meantime.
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

// Starts no new load; the next showInterstitial that finds the ad not ready does that.
void AdMobImp::interstitialDidFailToReceiveAd(host::ads::Interstitial&, const host::Error&) {
    postNotification(kQVInterstitialFailureNotification, "admob");
}
