/*
 * Builds a key event by tagging the base with the keyboard type.
 */
#include "base/EventKeyboard.h"

namespace fern {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

}  // namespace fern
