#pragma once

#include <memory>

#include "promo/AdBaseImp.h"
#include "promo/QVDummyBanner.h"

// The house banner shown while the store review is pending.
class AdDummyImp : public AdBaseImp {
public:
    // Keeps neither manager nor dictionary.
    AdDummyImp() = default;

    void getAd() override;
    host::View* bannerView() override { return _bannerView.get(); }
    void showBanner() override;
    void hideBanner() override;

private:
    std::unique_ptr<QVDummyBanner> _bannerView;
};
