#include "host/input/TextInput.h"

#include <SDL.h>

#include <limits>

#include "host/views/Screen.h"
#include "host/views/View.h"

namespace host {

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

KeyInput* TextInput::keyInput() const {
    return dynamic_cast<KeyInput*>(firstResponder_);
}

bool TextInput::becomeFirstResponder(View& view) {
    if (firstResponder_ == &view) return true;
    if (!view.canBecomeFirstResponder()) return false;
    if (firstResponder_) {
        // The keyboard stays up while focus passes from one text input to the next.
        handingOver_ = true;
        const bool resigned = firstResponder_->resignFirstResponder();
        handingOver_ = false;
        if (!resigned) return false;
    }
    firstResponder_ = &view;
    if (keyInput()) {
        showKeyboard();
    } else {
        hideKeyboard();
    }
    return true;
}

bool TextInput::resignFirstResponder(View& view) {
    if (firstResponder_ != &view) return true;
    firstResponder_ = nullptr;
    if (!handingOver_) hideKeyboard();
    return true;
}

void TextInput::forget(View& view) {
    if (firstResponder_ != &view) return;
    firstResponder_ = nullptr;
    hideKeyboard();
}

Rect TextInput::shownFrame() const {
    const Rect screen = Screen::main().bounds();
    return {{0, screen.size.height - keyboardHeight_}, {screen.size.width, keyboardHeight_}};
}

Rect TextInput::hiddenFrame() const {
    const Rect screen = Screen::main().bounds();
    return {{0, screen.size.height}, {screen.size.width, keyboardHeight_}};
}

void TextInput::postKeyboardNotification(const char* name, const Rect& begin, const Rect& end) {
    NotificationCenter::defaultCenter().post(name, nullptr,
                                             {{kKeyboardFrameBeginUserInfoKey, begin},
                                              {kKeyboardFrameEndUserInfoKey, end},
                                              {kKeyboardAnimationDurationUserInfoKey, animationDuration_}});
}

void TextInput::showKeyboard() {
    if (keyboardShown_) return;
    keyboardShown_ = true;
    postKeyboardNotification(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    postKeyboardNotification(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void TextInput::hideKeyboard() {
    if (!keyboardShown_) return;
    keyboardShown_ = false;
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
            if (auto* input = dynamic_cast<TextInputClient*>(firstResponder_)) {
                input->setMarkedText(event.edit.text, {event.edit.start, event.edit.length});
            }
            return;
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
