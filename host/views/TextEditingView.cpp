/*
 * Turns keyboard input into edits of the text. Typing and deleting pass through replace(), where
 * the subclass can refuse before anything changes; a committed composition skips that question.
 * Focus changes ask the subclass only when the state would really change.
 */
#include "host/views/TextEditingView.h"

namespace host {

bool TextEditingView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!shouldBeginEditing()) return false;
    return View::becomeFirstResponder();
}

bool TextEditingView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!shouldEndEditing()) return false;
    return View::resignFirstResponder();
}

void TextEditingView::insertText(const std::string& text) {
    if (text == "\n") {
        returnKeyPressed();
        return;
    }
    replace({utf16Length(_text), 0}, text);
}

void TextEditingView::deleteBackward() {
    const std::u16string units = toUtf16(_text);
    if (units.empty()) return;
    // Asks for the sequence around the last UTF-16 unit: after "a" and a two-unit emoji, index 2
    // yields both emoji units, so no half surrogate stays.
    replace(rangeOfComposedCharacterSequenceAtIndex(units, units.size() - 1), "");
}

void TextEditingView::replace(Range range, const std::string& text) {
    if (!shouldChangeText(range, text)) return;
    _text = replacingCharactersInRange(_text, range, text);
    didChangeText();
}

void TextEditingView::commitComposition(const std::string& text) {
    _text = replacingCharactersInRange(_text, {utf16Length(_text), 0}, text);
    didChangeText();
}

}  // namespace host
