/*
 * Turns keyboard events into calls on two public callbacks. init hands the base listener one
 * closure that picks the press or release callback from the event's pressed state, and clone
 * builds a fresh listener through create before copying both callbacks.
 */
#include "base/EventListenerKeyboard.h"

#include <new>

namespace fern {

const std::string EventListenerKeyboard::LISTENER_ID = "__fn_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

bool EventListenerKeyboard::init() {
    // Captures this rather than the callbacks, so one set or replaced after create is still the
    // one called.
    auto forward = [this](Event* event) {
        auto* keyEvent = static_cast<EventKeyboard*>(event);
        if (keyEvent->isPressed()) {
            if (onKeyPressed) onKeyPressed(keyEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createWith(new (std::nothrow) EventListenerKeyboard(), &EventListenerKeyboard::init);
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    EventListenerKeyboard* copy = create();
    if (copy) {
        copy->onKeyPressed = onKeyPressed;
        copy->onKeyReleased = onKeyReleased;
    }
    return copy;
}

}  // namespace fern
