#pragma once

#include <optional>
#include <string>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/input/TextInput.h"
#include "host/input/TextUnits.h"
#include "host/views/View.h"

namespace host {

// The platform's keyboard layouts, return keys and autocorrection choices (their platform values).
enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8
};
enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10
};
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// What the text field and the text view share: the text, its look, the keyboard traits, and editing by
// the keyboard. Every edit the keyboard makes is one replacement of a range (UTF-16 units) of the text:
// the control asks whether it may, applies it, then tells of the change; the caret stays at the end.
// Setting the text in code asks and tells nothing. Becoming and resigning first responder ask first
// whether editing may begin or end.
class TextEditingView : public View, public KeyInput {
public:
    explicit TextEditingView(const Rect& frame) : View(frame) {}

    const std::string& text() const { return _text; }
    virtual void setText(const std::string& text) { _text = text; }
    // None until set.
    const std::optional<Color>& textColor() const { return _textColor; }
    void setTextColor(const std::optional<Color>& color) { _textColor = color; }
    const std::optional<Font>& font() const { return _font; }
    void setFont(const std::optional<Font>& font) { _font = font; }

    KeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(KeyboardType type) { _keyboardType = type; }
    ReturnKeyType returnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { _returnKeyType = type; }
    TextAutocorrectionType autocorrectionType() const { return _autocorrectionType; }
    void setAutocorrectionType(TextAutocorrectionType type) { _autocorrectionType = type; }
    TextAutocapitalizationType autocapitalizationType() override { return _autocapitalizationType; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { _autocapitalizationType = type; }
    bool isSecureTextEntry() const { return _secureTextEntry; }
    void setSecureTextEntry(bool secure) { _secureTextEntry = secure; }

    bool canBecomeFirstResponder() override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The keyboard's side. A line break is the return key.
    bool hasText() override { return !_text.empty(); }
    void insertText(const std::string& text) override;
    // Deletes the whole character before the caret.
    void deleteBackward() override;
    // An edit over any range, as autocorrection or a paste makes it.
    void replace(Range range, const std::string& text);
    // An input method's composition committed as it stands: applied without asking first, then told.
    void commitComposition(const std::string& text);

protected:
    virtual bool shouldBeginEditing() = 0;
    virtual bool shouldEndEditing() = 0;
    virtual bool shouldChangeText(Range range, const std::string& replacement) = 0;
    virtual void didChangeText() = 0;
    // The return key; the text view inserts a line break, the text field asks its delegate.
    virtual void returnKeyPressed() = 0;

private:
    std::string _text;
    std::optional<Color> _textColor;
    std::optional<Font> _font;
    KeyboardType _keyboardType = KeyboardType::Default;
    ReturnKeyType _returnKeyType = ReturnKeyType::Default;
    TextAutocorrectionType _autocorrectionType = TextAutocorrectionType::Default;
    TextAutocapitalizationType _autocapitalizationType = TextAutocapitalizationType::Sentences;
    bool _secureTextEntry = false;
};

}  // namespace host
