/*
 * Shows a button whose picture a repeating timer changes, and opens a page on the configuration
 * server when it is tapped.
 */
#include "promo/QVDummyBanner.h"

#include "host/app/Application.h"
#include "promo/QVSettings.h"
#include "shell/ios/WNUIFactory.h"

void QVDummyBanner::initWithFrame(const host::Rect& frame) {
    _images = {host::Image::imageNamed("banner1"), host::Image::imageNamed("banner2")};
    // The button starts with the picture at index 0, so the first update moves on to index 1.
    _button = WNUIFactory::customButtonWithImage("banner1", {{0, 0}, {320, 50}}, "", "system", host::Color{},
                                                 12, 0);
    _button->setCenter({frame.size.width / 2, frame.size.height / 2});
    _button->setTouchUpInsideAction([this] { OnClick(); });
    addSubview(*_button);
    _nsTimer = host::Timer::scheduled(kTurnSeconds, true, [this](host::Timer&) { update(); });
}

// The timer's closure captures this, so it must be stopped before the view goes.
QVDummyBanner::~QVDummyBanner() {
    if (_nsTimer) _nsTimer->invalidate();
}

void QVDummyBanner::update() {
    ++_idx;
    if (_idx >= static_cast<std::int32_t>(_images.size())) _idx = 0;
    // Still false after the wrap when setImages has given an empty list; the button then keeps its
    // picture.
    if (_idx < static_cast<std::int32_t>(_images.size())) {
        _button->setBackgroundImage(_images[static_cast<size_t>(_idx)], host::ControlState::Normal);
    }
}

void QVDummyBanner::OnClick() {
    host::Application::shared().openURL(QVSettings::shared().configurationServer() + kPromotionPagePath);
}
