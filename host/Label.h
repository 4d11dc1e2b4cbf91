/*
 * Holds a text and the style it is to be shown in, on top of what a view does. The setters only
 * store their value: they neither mark the view for layout nor tell anyone, so whoever shows the
 * label has to read the current values.
 */
#pragma once

#include <string>

#include "host/Color.h"
#include "host/Font.h"
#include "host/View.h"

namespace host {

// The platform's text alignments.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// A view that shows one text in one font and colour.
class Label : public View {
public:
    explicit Label(const Rect& frame = {}) : View(frame) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color) { backgroundColor_ = color; }

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    // Opaque black needs the alpha spelled out, since a default Color has alpha 0 and would be
    // fully transparent.
    Color textColor_{0, 0, 0, 1};
    TextAlignment textAlignment_ = TextAlignment::Natural;
    Color backgroundColor_{1, 1, 1, 1};
};

}  // namespace host
