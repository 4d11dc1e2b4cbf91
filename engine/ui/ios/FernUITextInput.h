#pragma once

#include <optional>
#include <string>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/Geometry.h"

class UIEditBoxImplIOS_objc;

// What the edit box's controller needs of a native text control, so that the single-line field and the
// multi-line view are handled alike. Each control forwards these to its own properties.
class FernUITextInput {
public:
    virtual ~FernUITextInput() = default;

    virtual std::string fnui_text() const = 0;
    virtual void fnui_setText(const std::string& text) = 0;
    virtual std::string fnui_placeholder() = 0;
    virtual void fnui_setPlaceholder(const std::string& placeholder) = 0;
    virtual std::optional<host::Color> fnui_textColor() const = 0;
    virtual void fnui_setTextColor(const std::optional<host::Color>& color) = 0;
    virtual std::optional<host::Font> fnui_font() const = 0;
    virtual void fnui_setFont(const std::optional<host::Font>& font) = 0;
    virtual bool fnui_secureTextEntry() const = 0;
    virtual void fnui_setSecureTextEntry(bool secure) = 0;
    // Not retained.
    virtual void fnui_setDelegate(UIEditBoxImplIOS_objc* delegate) = 0;
};

// Both controls' text rectangle: the bounds inset by 5 design points on every side, expressed in the
// control's points through the director's GL view.
host::Rect FernUITextInputInsetRect(const host::Rect& bounds);
