#pragma once

#include "host/views/AlertView.h"

// A fixed-text rating prompt: "我要评价" opens the store's review page of the game and records that the
// player went there. Whoever creates it keeps it while its alert is up.
class InserAds : public host::AlertViewDelegate {
public:
    // The game's identifier in the store: a placeholder that a release replaces here.
    static constexpr const char* kStoreIdentifier = "000000000";

    bool initAds();
    void ppjj();
    void present();
    bool presenting() const { return _presenting; }
    void setPresenting(bool presenting) { _presenting = presenting; }

    void alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) override;

private:
    bool _presenting = false;
};
