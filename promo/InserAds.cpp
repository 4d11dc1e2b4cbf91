#include "promo/InserAds.h"

#include <string>

#include "base/UserDefault.h"
#include "host/Application.h"

bool InserAds::initAds() {
    return true;
}

void InserAds::ppjj() {
    host::AlertView::create("", "喜欢我们的游戏吗？\n到App Store给游戏5星评价！", this, "我要评价",
                            {"知道了"})
        ->show();
}

void InserAds::present() {
    presenting_ = true;
}

void InserAds::alertViewClickedButtonAtIndex(host::AlertView& alertView, long buttonIndex) {
    if (buttonIndex != 0) return;
    host::Application::shared().openURL(std::string("itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                                                    "viewContentsUserReviews?type=Purple+Software&id=") +
                                        kStoreIdentifier);
    // The game state's rated flag, saved.
    fern::UserDefault::getInstance()->setBoolForKey("game_px", true);
    fern::UserDefault::getInstance()->flush();
}
