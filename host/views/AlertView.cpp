#include "host/views/AlertView.h"

#include <SDL.h>

#include <algorithm>

#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"

namespace host {

namespace {

std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

}  // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             AlertViewDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = delegate;
    if (!cancelButtonTitle.empty()) alert->cancelButtonIndex_ = alert->addButtonWithTitle(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles) {
        if (!other.empty()) alert->addButtonWithTitle(other);
    }
    return alert;
}

long AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

void AlertView::show() {
    if (visible_) return;
    visible_ = true;
    shownAlerts().push_back(shared_from_this());
    if (Screen::main().hasDisplay()) {
        std::weak_ptr<AlertView> alert = shared_from_this();
        dispatchMain([alert] {
            if (auto shown = alert.lock()) shown->showMessageBox();
        });
    }
}

void AlertView::showMessageBox() {
    if (!visible_) return;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Uint32 flags =
            static_cast<long>(i) == cancelButtonIndex_ ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        buttons.push_back({flags, static_cast<int>(i), buttons_[i].c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                                 Screen::main().sdlWindow(),
                                 title_.c_str(),
                                 message_.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        log("host: cannot show the alert \"%s\": %s", title_.c_str(), SDL_GetError());
        return;
    }
    if (pressed >= 0) dismissWithClickedButtonIndex(pressed, true);
}

void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!visible_) return;
    const std::shared_ptr<AlertView> self = shared_from_this();
    if (delegate_) delegate_->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (clickHandler_) clickHandler_(*this, buttonIndex);
    visible_ = false;
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    return shownAlerts();
}

}  // namespace host
