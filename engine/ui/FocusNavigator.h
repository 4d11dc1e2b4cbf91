#pragma once

namespace fern {

class EventListener;

namespace ui {

class Widget;

// The record behind moving focus by keys: the keyboard listener that would drive it and the widget that
// had focus first. Owned by the widgets' focus machinery and deleted when the focused widget goes away.
class FocusNavigator {
public:
    // The listener, when given, must be registered with the director's event dispatcher; the navigator
    // takes it out again when it goes.
    explicit FocusNavigator(EventListener* keyboardListener = nullptr)
        : _keyboardListener(keyboardListener) {}
    ~FocusNavigator();

    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    void setFirstFocusedWidget(Widget* widget) { _firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return _firstFocusedWidget; }
    void removeKeyboardEventListener();

private:
    EventListener* _keyboardListener;       // held by the dispatcher
    Widget* _firstFocusedWidget = nullptr;  // not owned
};

}  // namespace ui
}  // namespace fern
