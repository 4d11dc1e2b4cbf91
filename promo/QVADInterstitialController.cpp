/*
 * Reads a list entry into strings and runs the view that shows its picture. The controller lays
 * out a picture button and a close button when told to load its view, so the picture has to be set
 * before that. A tap on the picture opens the link, the close button dismisses the view, and both
 * paths report to the delegate.
 */
#include "promo/QVADInterstitialController.h"

#include "host/app/Device.h"
#include "host/views/Screen.h"
#include "promo/QVADPictures.h"
#include "promo/QVLinks.h"

namespace {

// A number becomes its JSON text, so 12 gives "12"; other types that are not strings give the
// empty string.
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
    // A square screen counts as landscape. A phone of 320 by 568 gets the 640x1136 key, a tablet
    // of 1024 by 768 the 1024x768 key. The choice is made when the model is filled, so a later
    // rotation does not change it.
    const bool landscape = screen.size.width >= screen.size.height;
    if (host::Device::current().idiom == host::Idiom::Pad) {
        return landscape ? "ctrl_recommend_pop_1024x768" : "ctrl_recommend_pop_768x1024";
    }
    return landscape ? "ctrl_recommend_pop_1136x640" : "ctrl_recommend_pop_640x1136";
}

void QVADInterstitialModel::initWithDic(const nlohmann::json& entry) {
    // Anything but an object leaves the members as they were.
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
    _backgroundColor = {0, 0, 0, 0.75};
    root.setBackgroundColor(_backgroundColor);

    double r = 1.0;
    // Guards the division: without a picture of some height the ratio stays 1 and the button is a
    // square.
    if (_contentImage && _contentImage->size().height > 0) {
        r = static_cast<float>(_contentImage->size().width / _contentImage->size().height);
    }
    // The height follows from the width: a picture of 640 by 1136 has a ratio of about 0.563,
    // which over a width of 320 gives a button 320 by 568.
    _button = std::make_unique<host::Button>(host::Button::Type::Custom, host::Rect{{0, 0}, {W, W / r}});
    _button->setCenter({W / 2, H / 2});
    for (host::ControlState state :
         {host::ControlState::Normal, host::ControlState::Highlighted, host::ControlState::Selected}) {
        _button->setBackgroundImage(_contentImage, state);
    }
    _button->setTouchUpInsideAction([this] { onClick(); });
    root.addSubview(*_button);

    _closeAdButon =
        std::make_unique<host::Button>(host::Button::Type::Custom, host::Rect{{15, 15}, {40, 40}});
    _closeAdButon->setBackgroundImage(QVADPictures::bundlePicture("QVAD_close"), host::ControlState::Normal);
    _closeAdButon->setTouchUpInsideAction([this] { onCancel(); });
    // Added after the picture so that it lies on top where the two overlap.
    root.addSubview(*_closeAdButon);
}

void QVADInterstitialController::viewDidAppear(bool) {
    ++_statusBarAppearanceUpdates;
}

void QVADInterstitialController::onClick() {
    if (!_model) return;
    // When the link is not opened the delegate hears nothing, so no click is logged.
    if (!QVLinks::openServerLink(_model->ctrl_recommend_url)) return;
    if (_delegate) _delegate->interstitialControllerWillLeaveApplication();
}

// The delegate hears of the dismissal twice, before it starts and from its completion.
void QVADInterstitialController::onCancel() {
    if (_delegate) _delegate->interstitialControllerWillDismiss();
    std::weak_ptr<bool> alive = _alive;
    dismissViewController(true, [this, alive] {
        auto token = alive.lock();
        if (token && *token && _delegate) _delegate->interstitialControllerDidDismiss();
    });
}
