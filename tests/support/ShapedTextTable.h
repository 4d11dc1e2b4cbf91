#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fern_test {

// A picture of drawn text as a test reads it back, over a plain background: how far each pixel is from
// the background (its ink, 0 to 255) and whether it is in colour.
class InkPicture {
public:
    // `rgba`: `width` x `height` pixels, top row first; `bottomUp` when GL's rows, bottom row first.
    InkPicture(int width, int height, const std::uint8_t* rgba, std::array<std::uint8_t, 3> background,
               bool bottomUp);

    int width() const { return _width; }
    int height() const { return _height; }
    int ink(int x, int y) const { return _ink[static_cast<std::size_t>(y) * _width + x]; }
    long inkSum() const;
    // {left, top, right, bottom}, inclusive, of the pixels with ink; left -1 when there are none.
    std::array<int, 4> inkBox() const;
    int inkWidth() const;
    // Some pixel is in colour, not a shade of the text's.
    bool coloured() const;
    // The mean colour of the pixels with ink.
    std::array<double, 3> meanInkColour() const;
    // The pixels of the ink box, row by row: equal for the same ink wherever it was drawn.
    std::vector<int> inkedPixels() const;

private:
    int _width;
    int _height;
    std::vector<int> _ink;
    std::vector<std::array<std::uint8_t, 3>> _rgb;
};

// Where `part` is drawn in `whole`: the shift of `part`'s pixels that lays the most of its ink on
// `whole`'s.
struct Shift {
    int dx = 0;
    int dy = 0;
};
Shift whereDrawn(const InkPicture& part, const InkPicture& whole);

// How a text is drawn: in a box just its size, or in one with room all around it (`roomy`); in the
// drawing's usual colour, or in red.
struct DrawnAs {
    bool roomy = false;
    bool red = false;
};
// Draws a text as one way of drawing it does, and reads it back.
using TextDrawer = std::function<InkPicture(const std::string& text, const DrawnAs& as)>;

// Texts that only shaping, direction and fallback draw as their readers read them, each with what its
// picture must show: emoji sequences as one glyph in the colour font's own colours, a vowel sign before its
// consonant, Hebrew from the right (alone and amid English), accents above a capital and a vowel sign
// before its consonant inside the picture, a capital and its accents as marks drawn as the one character,
// and the box for a missing character only where no font has it. Each row checks with gtest's expectations.
struct ShapedTextRow {
    const char* what;
    std::function<void(const TextDrawer& draw)> check;
};
const std::vector<ShapedTextRow>& shapedTextRows();

}  // namespace fern_test
