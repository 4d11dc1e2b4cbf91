/*
 * Adapts a host text field to the interface through which the edit box's controller handles its
 * controls, by forwarding the fnui_ calls to the field's own properties. The two rectangle methods
 * override the host field's, which is how the inset reaches its text layout.
 */
#pragma once

#include "host/views/TextField.h"
#include "ui/ios/FernUITextInput.h"

// The edit box's single-line control: a text field whose text keeps 5 design points from its edges.
class FernUISingleLineTextField : public host::TextField, public FernUITextInput {
public:
    explicit FernUISingleLineTextField(const host::Rect& frame) : host::TextField(frame) {}

    host::Rect textRectForBounds(const host::Rect& bounds) const override;
    host::Rect editingRectForBounds(const host::Rect& bounds) const override;
    bool isKindOfClassNamed(const std::string& className) const override;

    std::string fnui_text() const override { return text(); }
    void fnui_setText(const std::string& text) override { setText(text); }
    // Not const because the interface is shared with the multi-line control, which may have to
    // create its label to answer.
    std::string fnui_placeholder() override { return placeholder(); }
    void fnui_setPlaceholder(const std::string& placeholder) override { setPlaceholder(placeholder); }
    std::optional<host::Color> fnui_textColor() const override { return textColor(); }
    void fnui_setTextColor(const std::optional<host::Color>& color) override { setTextColor(color); }
    std::optional<host::Font> fnui_font() const override { return font(); }
    void fnui_setFont(const std::optional<host::Font>& font) override { setFont(font); }
    bool fnui_secureTextEntry() const override { return isSecureTextEntry(); }
    void fnui_setSecureTextEntry(bool secure) override { setSecureTextEntry(secure); }
    // Defined in the source file because converting the controller to a delegate needs its full
    // type, and only a forward declaration is visible here.
    void fnui_setDelegate(UIEditBoxImplIOS_objc* delegate) override;
};
