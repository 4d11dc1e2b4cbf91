#pragma once

#include <string>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/View.h"

namespace host {

// The platform's text alignments.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode { WordWrapping = 0, CharWrapping = 1, Clipping = 2, TailTruncation = 4 };

// A view that shows one text in one font and colour.
class Label : public View {
public:
    explicit Label(const Rect& frame = {}) : View(frame) { setBackgroundColor({1, 1, 1, 1}); }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    TextAlignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(TextAlignment alignment) { textAlignment_ = alignment; }
    // 0 for as many lines as the text needs (1 unless set).
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    // Fits the frame to the text: one line grows to the text's width; several lines keep the width and
    // take the height of the wrapped lines. This stand-in draws no labels, so it measures every
    // character at half the font's size and every line at 1.2 times it.
    void sizeToFit();

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_{0, 0, 0, 1};
    TextAlignment textAlignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
};

}  // namespace host
