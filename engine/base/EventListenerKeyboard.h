/*
 * Reports key presses and releases through two public callbacks; either may be left empty, but
 * checkAvailable needs at least one.
 */
#pragma once

#include <functional>
#include <string>

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace fern {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard();
    bool init();
};

}  // namespace fern
