/*
 * Creates a 320 by 50 banner at the bottom of the root view, hidden until showBanner is called.
 */
#include "promo/AdDummyImp.h"

void AdDummyImp::getAd() {
    _bannerView = std::make_unique<QVDummyBanner>(host::Rect{{0, 0}, {320, 50}});
    placeAtBottomCenter(*_bannerView);
    hideBanner();
}

void AdDummyImp::showBanner() {
    if (_bannerView) _bannerView->setHidden(false);
}

void AdDummyImp::hideBanner() {
    if (_bannerView) _bannerView->setHidden(true);
}
