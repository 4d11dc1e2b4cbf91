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
enum class KeyboardType { Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4,
                          PhonePad = 5, NamePhonePad = 6, EmailAddress = 7, DecimalPad = 8 };
enum class ReturnKeyType { Default = 0, Go = 1, Google = 2, Join = 3, Next = 4, Route = 5, Search = 6,
                           Send = 7, Yahoo = 8, Done = 9, EmergencyCall = 10 };
enum class TextAutocorrectionType { Default = 0, No = 1, Yes = 2 };

// What the text field and the text view share: the text, its look, the keyboard traits, and editing by
// the keyboard. Every edit the keyboard makes is one replacement of a range (UTF-16 units) of the text:
// the control asks whether it may, applies it, then tells of the change; the caret stays at the end.
// Setting the text in code asks and tells nothing. Becoming and resigning first responder ask first
// whether editing may begin or end.
class TextEditingView : public View, public KeyInput {
public:
    explicit TextEditingView(const Rect& frame) : View(frame) {}

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& text) { text_ = text; }
    // None until set.
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(const std::optional<Color>& color) { textColor_ = color; }
    const std::optional<Font>& font() const { return font_; }
    void setFont(const std::optional<Font>& font) { font_ = font; }

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrectionType_ = type; }
    TextAutocapitalizationType autocapitalizationType() override { return autocapitalizationType_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalizationType_ = type; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }

    bool canBecomeFirstResponder() override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The keyboard's side. A line break is the return key.
    bool hasText() override { return !text_.empty(); }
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
    std::string text_;
    std::optional<Color> textColor_;
    std::optional<Font> font_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextAutocorrectionType autocorrectionType_ = TextAutocorrectionType::Default;
    TextAutocapitalizationType autocapitalizationType_ = TextAutocapitalizationType::Sentences;
    bool secureTextEntry_ = false;
};

}  // namespace host
