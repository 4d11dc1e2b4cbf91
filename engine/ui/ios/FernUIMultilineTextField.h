#pragma once

#include <memory>

#include "host/views/Label.h"
#include "host/app/NotificationCenter.h"
#include "host/views/TextView.h"
#include "ui/ios/FernUITextInput.h"

// The edit box's multi-line control: a text view given the placeholder a text view lacks, as a grey
// label that fades in while the text is empty and out once it is not.
class FernUIMultilineTextField : public host::TextView, public FernUITextInput {
public:
    static constexpr double kPlaceholderFadeSeconds = 0.25;

    explicit FernUIMultilineTextField(const host::Rect& frame);
    ~FernUIMultilineTextField() override;

    // Made on first use.
    host::Label& placeHolderLabel();
    void setPlaceholder(const std::string& placeholder);
    std::string placeholder();

    void setText(const std::string& text) override;
    // Any text view's change (a null notification when the text is set in code).
    void textChanged(const host::Notification* notification);
    void drawRect(const host::Rect& rect) override;
    void layoutSubviews() override;

    host::Rect textRectForBounds(const host::Rect& bounds) const;
    host::Rect editingRectForBounds(const host::Rect& bounds) const;
    bool isKindOfClassNamed(const std::string& className) const override;

    std::string fnui_text() const override { return text(); }
    void fnui_setText(const std::string& text) override { setText(text); }
    std::string fnui_placeholder() override { return placeholder(); }
    void fnui_setPlaceholder(const std::string& placeholder) override { setPlaceholder(placeholder); }
    std::optional<host::Color> fnui_textColor() const override { return textColor(); }
    void fnui_setTextColor(const std::optional<host::Color>& color) override { setTextColor(color); }
    std::optional<host::Font> fnui_font() const override { return font(); }
    void fnui_setFont(const std::optional<host::Font>& font) override { setFont(font); }
    bool fnui_secureTextEntry() const override { return isSecureTextEntry(); }
    void fnui_setSecureTextEntry(bool secure) override { setSecureTextEntry(secure); }
    void fnui_setDelegate(UIEditBoxImplIOS_objc* delegate) override;

private:
    bool hasPlaceholder() const { return _placeHolderLabel && !_placeHolderLabel->text().empty(); }

    std::unique_ptr<host::Label> _placeHolderLabel;
};
