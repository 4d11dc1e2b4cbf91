#include "host/views/Button.h"

namespace host {

Button::Button(Type type, const Rect& frame) : View(frame), type_(type) {
    titleLabel_.setBackgroundColor(Color::clear());
    titleLabel_.setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
}

template <class Value>
Value Button::forState(const std::map<ControlState, Value>& values, ControlState state, Value fallback) {
    auto found = values.find(state);
    if (found == values.end()) found = values.find(ControlState::Normal);
    return found == values.end() ? fallback : found->second;
}

void Button::sendTouchUpInside() {
    // A copy: the action may replace itself or destroy the button.
    if (std::function<void()> action = touchUpInside_) action();
}

void Button::touchesEnded(const TouchSet& touches) {
    if (touches.empty()) return;
    if (bounds().contains(touches.front().location)) sendTouchUpInside();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
    backgroundImages_[state] = std::move(image);
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
    return forState(backgroundImages_, state, std::shared_ptr<Image>());
}

void Button::setTitle(std::string title, ControlState state) {
    titles_[state] = std::move(title);
    if (state == ControlState::Normal) titleLabel_.setText(titles_[state]);
}

std::string Button::titleForState(ControlState state) const {
    return forState(titles_, state, std::string());
}

void Button::setTitleColor(const Color& color, ControlState state) {
    titleColors_[state] = color;
    if (state == ControlState::Normal) titleLabel_.setTextColor(color);
}

Color Button::titleColorForState(ControlState state) const {
    return forState(titleColors_, state, Color{1, 1, 1, 1});
}

}  // namespace host
