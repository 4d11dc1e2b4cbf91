#include "promo/QVDummyBanner.h"

#include "host/app/Application.h"
#include "promo/QVSettings.h"
#include "shell/ios/WNUIFactory.h"

void QVDummyBanner::initWithFrame(const host::Rect& frame) {
    images_ = {host::Image::imageNamed("banner1"), host::Image::imageNamed("banner2")};
    button_ = WNUIFactory::customButtonWithImage("banner1", {{0, 0}, {320, 50}}, "", "system", host::Color{}, 12, 0);
    button_->setCenter({frame.size.width / 2, frame.size.height / 2});
    button_->setTouchUpInsideAction([this] { OnClick(); });
    addSubview(*button_);
    nsTimer_ = host::Timer::scheduled(kTurnSeconds, true, [this](host::Timer&) { update(); });
}

QVDummyBanner::~QVDummyBanner() {
    if (nsTimer_) nsTimer_->invalidate();
}

void QVDummyBanner::update() {
    ++idx_;
    if (idx_ >= static_cast<std::int32_t>(images_.size())) idx_ = 0;
    if (idx_ < static_cast<std::int32_t>(images_.size())) {
        button_->setBackgroundImage(images_[static_cast<size_t>(idx_)], host::ControlState::Normal);
    }
}

void QVDummyBanner::OnClick() {
    host::Application::shared().openURL(QVSettings::shared().configurationServer() + kPromotionPagePath);
}
