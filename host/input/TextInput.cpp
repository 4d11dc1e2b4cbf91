/*
 * Tracks the view that receives typing and raises or lowers the keyboard to match. Focus changes
 * end in `showKeyboard` or `hideKeyboard`, which switch SDL's text input and post the
 * notifications. SDL events are then cast to the input interface the first responder adopts, and
 * dropped when it adopts none. The first responder is a bare pointer, so a view must be passed to
 * `forget` before it is destroyed.
 */
#include "host/input/TextInput.h"

#include <SDL.h>

#include <limits>

#include "host/views/Screen.h"
#include "host/views/View.h"

namespace host {

// The infinite origin tells this apart from an ordinary empty rectangle, whose origin is finite.
Rect nullRect() {
    const double infinity = std::numeric_limits<double>::infinity();
    return {{infinity, infinity}, {0, 0}};
}

double smallSystemFontSize() {
    return 12;
}

TextInput& TextInput::shared() {
    static TextInput textInput;
    return textInput;
}

const LaunchStepRegistration TextInput::s_launchStep(LaunchStep::TEXT_INPUT, [] { shared() = TextInput(); });

// Null both without a first responder and when the view does not adopt KeyInput.
KeyInput* TextInput::keyInput() const {
    return dynamic_cast<KeyInput*>(_firstResponder);
}

bool TextInput::becomeFirstResponder(View& view) {
    if (_firstResponder == &view) return true;
    if (!view.canBecomeFirstResponder()) return false;
    if (_firstResponder) {
        // The keyboard stays up while focus passes from one text input to the next.
        _handingOver = true;
        // If this call reaches `resignFirstResponder` below, the flag stops it from hiding the
        // keyboard. A refusal returns before the new view is recorded.
        const bool resigned = _firstResponder->resignFirstResponder();
        _handingOver = false;
        if (!resigned) return false;
    }
    _firstResponder = &view;
    // Each call does nothing when the keyboard is already in that state, so moving between two
    // text inputs posts no notifications. Moving to a view that takes no typing hides the keyboard
    // the handover left up.
    if (keyInput()) {
        showKeyboard();
    } else {
        hideKeyboard();
    }
    return true;
}

bool TextInput::resignFirstResponder(View& view) {
    // A view that is not first responder has nothing to give up, which counts as success.
    if (_firstResponder != &view) return true;
    _firstResponder = nullptr;
    if (!_handingOver) hideKeyboard();
    return true;
}

// Unlike resigning, this hides the keyboard even during a handover.
void TextInput::forget(View& view) {
    if (_firstResponder != &view) return;
    _firstResponder = nullptr;
    hideKeyboard();
}

// On a 320 by 480 screen with the default height of 216, the shown frame starts at y 264 and the
// hidden one at 480, just below the screen.
Rect TextInput::shownFrame() const {
    const Rect screen = Screen::main().bounds();
    return {{0, screen.size.height - _keyboardHeight}, {screen.size.width, _keyboardHeight}};
}

Rect TextInput::hiddenFrame() const {
    const Rect screen = Screen::main().bounds();
    return {{0, screen.size.height}, {screen.size.width, _keyboardHeight}};
}

void TextInput::postKeyboardNotification(const char* name, const Rect& begin, const Rect& end) {
    NotificationCenter::defaultCenter().post(name, nullptr,
                                             {{kKeyboardFrameBeginUserInfoKey, begin},
                                              {kKeyboardFrameEndUserInfoKey, end},
                                              {kKeyboardAnimationDurationUserInfoKey, _animationDuration}});
}

void TextInput::showKeyboard() {
    if (_keyboardShown) return;
    // Set before posting, so a handler sees the new state and a nested call returns at once
    // instead of posting again.
    _keyboardShown = true;
    postKeyboardNotification(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
    // Without SDL video only the SDL call is skipped; both notifications still go out.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    postKeyboardNotification(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void TextInput::hideKeyboard() {
    if (!_keyboardShown) return;
    _keyboardShown = false;
    postKeyboardNotification(kKeyboardWillHideNotification, shownFrame(), hiddenFrame());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    postKeyboardNotification(kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void TextInput::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT:
            if (KeyInput* input = keyInput()) input->insertText(event.text.text);
            return;
        case SDL_TEXTEDITING:
            // Composition goes only to a TextInputClient; a plain KeyInput receives just the
            // committed text.
            if (auto* input = dynamic_cast<TextInputClient*>(_firstResponder)) {
                input->setMarkedText(event.edit.text, {event.edit.start, event.edit.length});
            }
            return;
        // SDL does not report Backspace and Return as text input, so they are taken from key
        // presses, including the repeats of a held key.
        case SDL_KEYDOWN:
            if (KeyInput* input = keyInput()) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_BACKSPACE) input->deleteBackward();
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) input->insertText("\n");
            }
            return;
        default:
            return;
    }
}

}  // namespace host
