/*
 * Asks the player for a rating and, when the player agrees, opens the store page and records the
 * visit. The alert started by ppjj answers through alertViewClickedButtonAtIndex.
 */
#include "promo/InserAds.h"

#include <string>

#include "game/RQ_App.h"
#include "host/app/Application.h"

bool InserAds::initAds() {
    return true;
}

void InserAds::ppjj() {
    host::AlertView::create("", "喜欢我们的游戏吗？\n到App Store给游戏5星评价！", this, "我要评价",
                            {"知道了"})
        ->show();
}

void InserAds::present() {
    _presenting = true;
}

void InserAds::alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) {
    // The rating button is passed in the cancel position, so it has index 0.
    if (buttonIndex != 0) return;
    host::Application::shared().openURL(std::string("itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                                                    "viewContentsUserReviews?type=Purple+Software&id=") +
                                        kStoreIdentifier);
    RQ_App* app = RQ_App::getInstance();
    // Set both in memory and in the saved data.
    app->gamePx = true;
    app->saveBool("game_px", true);
}
