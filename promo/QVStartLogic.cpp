/*
 * Puts up the prompts of one start and does nothing while the review status from QVInterface is
 * anything but 1, so the configuration has to be there beforehand. The offer's switch is read
 * through QVAnalyst and the rating's through the stored defaults, which are written out at the
 * end.
 */
#include "promo/QVStartLogic.h"

#include "host/views/AlertView.h"
#include "host/data/UserDefaults.h"
#include "promo/QVAdManager.h"
#include "promo/QVAnalyst.h"
#include "promo/QVInterface.h"
#include "promo/QVPopupManager.h"
#include "shell/ios/NSUserDefaultsWNAddition.h"

void QVStartLogic::start() {
    if (QVInterface::sharedInstance().market_reviwed_status() != 1) return;
    if (QVAnalyst::boolValue("BeginVideoPush", false)) {
        auto offer = host::AlertView::create("", "下载广告app立马播放高清视频", nullptr, "取消", {"去下载"});
        offer->setClickHandler([](host::AlertView&, long index) {
            // Index 0 is the cancel button and 1 the first of the other titles; either choice
            // leads to an ad.
            if (index == 1) {
                QVAdManager::sharedInstance().showEncourageInterstitial();
            } else if (index == 0) {
                QVAdManager::sharedInstance().showUnsafeInterstitial();
            }
        });
        offer->show();
    }
    if (NSUserDefaultsWNAddition::boolForKey("MAJIA_First", true)) {
        QVPopupManager::sharedManager().showRate([] {}, [] {});
        // Stays set: the rating prompt is offered on every start while its switch is on.
        host::UserDefaults::standard().setBool("MAJIA_First", true);
    }
    QVPopupManager::sharedManager().showUpdate([] {}, [] {});
    host::UserDefaults::standard().synchronize();
}
