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
    alert->_title = std::move(title);
    alert->_message = std::move(message);
    alert->_delegate = delegate;
    if (!cancelButtonTitle.empty()) alert->_cancelButtonIndex = alert->addButtonWithTitle(cancelButtonTitle);
    for (const std::string& other : otherButtonTitles) {
        if (!other.empty()) alert->addButtonWithTitle(other);
    }
    return alert;
}

long AlertView::addButtonWithTitle(const std::string& title) {
    _buttons.push_back(title);
    return static_cast<long>(_buttons.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return _buttons[static_cast<size_t>(index)];
}

void AlertView::show() {
    if (_visible) return;
    _visible = true;
    shownAlerts().push_back(shared_from_this());
    if (Screen::main().hasDisplay()) {
        std::weak_ptr<AlertView> alert = shared_from_this();
        dispatchMain([alert] {
            if (auto shown = alert.lock()) shown->showMessageBox();
        });
    }
}

void AlertView::showMessageBox() {
    if (!_visible) return;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const Uint32 flags =
            static_cast<long>(i) == _cancelButtonIndex ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        buttons.push_back({flags, static_cast<int>(i), _buttons[i].c_str()});
    }
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                                 Screen::main().sdlWindow(),
                                 _title.c_str(),
                                 _message.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        log("host: cannot show the alert \"%s\": %s", _title.c_str(), SDL_GetError());
        return;
    }
    if (pressed >= 0) dismissWithClickedButtonIndex(pressed, true);
}

void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!_visible) return;
    const std::shared_ptr<AlertView> self = shared_from_this();
    if (_delegate) _delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
    if (_clickHandler) _clickHandler(*this, buttonIndex);
    _visible = false;
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    return shownAlerts();
}

}  // namespace host
