/*
 * Holds what the ad sources share: the settings dictionary, the lookup of the presenting
 * controller, the notifications and the banner's placement.
 */
#include "promo/AdBaseImp.h"

#include "host/app/NotificationCenter.h"
#include "host/views/View.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"

void AdBaseImp::initWithAdManager(QVAdManager* adManager, Info infoDic) {
    _adManager = adManager;
    _infoDic = std::move(infoDic);
}

// Null while there is no key window or it has no root controller.
host::ViewController* AdBaseImp::viewControllerForPresentAd() {
    host::Window* key = host::Window::keyWindow();
    return key ? key->rootViewController() : nullptr;
}

std::string AdBaseImp::infoValue(const std::string& key) const {
    auto found = _infoDic.find(key);
    return found == _infoDic.end() ? std::string() : found->second;
}

void AdBaseImp::postNotification(const char* name, const char* adType) {
    host::NotificationCenter::defaultCenter().post(name, nullptr, {{kQVAdTypeKey, std::string(adType)}});
}

// The banner needs its size beforehand: 320 by 50 in a 320 by 480 root is centred at (160, 455).
// Without a root view it is not added.
void AdBaseImp::placeAtBottomCenter(host::View& banner) {
    host::ViewController* controller = viewControllerForPresentAd();
    host::View* root = controller ? controller->view() : nullptr;
    if (!root) return;
    const host::Rect R = root->bounds();
    const host::Rect B = banner.bounds();
    banner.setCenter({R.size.width / 2, R.size.height - B.size.height / 2});
    root->addSubview(banner);
}
