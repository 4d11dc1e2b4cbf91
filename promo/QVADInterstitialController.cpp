#include "promo/QVADInterstitialController.h"

#include "host/app/Device.h"
#include "host/views/Screen.h"
#include "promo/QVADPictures.h"
#include "promo/QVLinks.h"

namespace {

std::string stringIn(const nlohmann::json& entry, const char* key) {
    auto found = entry.find(key);
    if (found == entry.end()) return std::string();
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number()) return found->dump();
    return std::string();
}

}  // namespace

const char* QVADInterstitialModel::imageKey() {
    const host::Rect screen = host::Screen::main().bounds();
    const bool landscape = screen.size.width >= screen.size.height;
    if (host::Device::current().idiom == host::Idiom::Pad) {
        return landscape ? "ctrl_recommend_pop_1024x768" : "ctrl_recommend_pop_768x1024";
    }
    return landscape ? "ctrl_recommend_pop_1136x640" : "ctrl_recommend_pop_640x1136";
}

void QVADInterstitialModel::initWithDic(const nlohmann::json& entry) {
    if (!entry.is_object()) return;
    dic = entry;
    interstitial_id = stringIn(entry, "pop_id");
    list_id = stringIn(entry, "list_id");
    update_increase = stringIn(entry, "update_increase");
    ctrl_recommend_pop_image = stringIn(entry, imageKey());
    ctrl_recommend_url = stringIn(entry, "ctrl_recommend_url");
    event_id = stringIn(entry, "event_id");
}

void QVADInterstitialController::viewDidLoad(const host::Rect& frame) {
    setView(std::make_unique<host::View>(frame));
    host::View& root = *view();
    const double W = frame.size.width;
    const double H = frame.size.height;
    backgroundColor_ = {0, 0, 0, 0.75};

    double r = 1.0;
    if (contentImage_ && contentImage_->size().height > 0) {
        r = static_cast<float>(contentImage_->size().width / contentImage_->size().height);
    }
    button_ = std::make_unique<host::Button>(host::Button::Type::Custom, host::Rect{{0, 0}, {W, W / r}});
    button_->setCenter({W / 2, H / 2});
    for (host::ControlState state :
         {host::ControlState::Normal, host::ControlState::Highlighted, host::ControlState::Selected}) {
        button_->setBackgroundImage(contentImage_, state);
    }
    button_->setTouchUpInsideAction([this] { onClick(); });
    root.addSubview(*button_);

    closeAdButon_ = std::make_unique<host::Button>(host::Button::Type::Custom, host::Rect{{15, 15}, {40, 40}});
    closeAdButon_->setBackgroundImage(QVADPictures::bundlePicture("QVAD_close"), host::ControlState::Normal);
    closeAdButon_->setTouchUpInsideAction([this] { onCancel(); });
    root.addSubview(*closeAdButon_);
}

void QVADInterstitialController::viewDidAppear(bool) {
    ++statusBarAppearanceUpdates_;
}

void QVADInterstitialController::onClick() {
    if (!model_) return;
    if (!QVLinks::openServerLink(model_->ctrl_recommend_url)) return;
    if (delegate_) delegate_->interstitialControllerWillLeaveApplication();
}

void QVADInterstitialController::onCancel() {
    if (delegate_) delegate_->interstitialControllerWillDismiss();
    std::weak_ptr<bool> alive = alive_;
    dismissViewController(true, [this, alive] {
        auto token = alive.lock();
        if (token && *token && delegate_) delegate_->interstitialControllerDidDismiss();
    });
}
