#include "promo/AdDummyImp.h"

void AdDummyImp::getAd() {
    bannerView_ = std::make_unique<QVDummyBanner>(host::Rect{{0, 0}, {320, 50}});
    placeAtBottomCenter(*bannerView_);
    hideBanner();
}

void AdDummyImp::showBanner() {
    if (bannerView_) bannerView_->setHidden(false);
}

void AdDummyImp::hideBanner() {
    if (bannerView_) bannerView_->setHidden(true);
}
