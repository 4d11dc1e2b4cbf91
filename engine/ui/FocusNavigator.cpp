/*
 * Takes the keyboard listener out of the director's dispatcher, at most once: the pointer is
 * nulled, so destruction after an explicit removal does nothing more.
 */
#include "ui/FocusNavigator.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"

namespace fern {
namespace ui {

FocusNavigator::~FocusNavigator() {
    removeKeyboardEventListener();
}

void FocusNavigator::removeKeyboardEventListener() {
    if (!_keyboardListener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
}

}  // namespace ui
}  // namespace fern
