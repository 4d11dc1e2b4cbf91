/*
 * Keeps a button's images, titles and title colours in a map per kind, keyed by state, and reads
 * them back through one lookup that falls back to the normal state. The label, a subview from
 * construction on, is given only the normal state's title and colour. A touch that ends inside the
 * bounds runs the stored action.
 */
#include "host/views/Button.h"

namespace host {

Button::Button(Type type, const Rect& frame) : View(frame), _type(type) {
    _titleLabel.setBackgroundColor(Color::clear());
    _titleLabel.setTextColor(Color::white());
    _titleLabel.setTextAlignment(TextAlignment::Center);
    addSubview(_titleLabel);
}

template <class Value>
Value Button::forState(const std::map<ControlState, Value>& values, ControlState state, Value fallback) {
    // With only Normal and Disabled set, Selected gives Normal's value; with only Disabled set, it
    // gives `fallback`.
    auto found = values.find(state);
    if (found == values.end()) found = values.find(ControlState::Normal);
    return found == values.end() ? fallback : found->second;
}

void Button::sendTouchUpInside() {
    // A copy: the action may replace itself or destroy the button.
    if (std::function<void()> action = _touchUpInside) action();
}

void Button::touchesEnded(const TouchSet& touches) {
    // front() needs a touch to be there; the first one alone decides.
    if (touches.empty()) return;
    if (bounds().contains(touches.front().location)) sendTouchUpInside();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, ControlState state) {
    _backgroundImages[state] = std::move(image);
}

std::shared_ptr<Image> Button::backgroundImageForState(ControlState state) const {
    return forState(_backgroundImages, state, std::shared_ptr<Image>());
}

void Button::setTitle(std::string title, ControlState state) {
    _titles[state] = std::move(title);
    // Read back from the map, as `title` has been moved from.
    if (state == ControlState::Normal) _titleLabel.setText(_titles[state]);
}

std::string Button::titleForState(ControlState state) const {
    return forState(_titles, state, std::string());
}

void Button::setTitleColor(const Color& color, ControlState state) {
    _titleColors[state] = color;
    if (state == ControlState::Normal) _titleLabel.setTextColor(color);
}

Color Button::titleColorForState(ControlState state) const {
    return forState(_titleColors, state, Color{1, 1, 1, 1});
}

}  // namespace host
