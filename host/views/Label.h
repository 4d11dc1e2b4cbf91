#pragma once

#include <string>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/View.h"

namespace host {

// The platform's text alignments.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode { WordWrapping = 0, CharWrapping = 1, Clipping = 2, TailTruncation = 4 };

// A view that shows one text in one font and colour, centred vertically in its bounds. It takes no
// touches unless enabled.
class Label : public View {
public:
    explicit Label(const Rect& frame = {}) : View(frame) {
        setBackgroundColor({1, 1, 1, 1});
        setUserInteractionEnabled(false);
    }

    const std::string& text() const { return _text; }
    void setText(std::string text) { _text = std::move(text); }
    const Font& font() const { return _font; }
    void setFont(Font font) { _font = std::move(font); }
    const Color& textColor() const { return _textColor; }
    void setTextColor(const Color& color) { _textColor = color; }
    TextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(TextAlignment alignment) { _textAlignment = alignment; }
    // 0 for as many lines as the text needs (1 unless set).
    int numberOfLines() const { return _numberOfLines; }
    void setNumberOfLines(int lines) { _numberOfLines = lines; }
    LineBreakMode lineBreakMode() const { return _lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { _lineBreakMode = mode; }
    // Fits the frame to the text as it is drawn: one line grows to the text's width; several lines keep
    // the width and take the height of the wrapped lines.
    void sizeToFit();

private:
    std::string _text;
    Font _font = Font::systemFont(17);
    Color _textColor{0, 0, 0, 1};
    TextAlignment _textAlignment = TextAlignment::Natural;
    int _numberOfLines = 1;
    LineBreakMode _lineBreakMode = LineBreakMode::TailTruncation;
};

}  // namespace host
