#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "host/views/Font.h"
#include "host/views/FontFaces.h"

namespace host {

// A text laid out in lines as the platform's string drawing lays it out: shaped by HarfBuzz in the faces
// that have its characters (an emoji from the colour font), in the order the Unicode bidirectional
// algorithm gives (ICU), broken at Unicode's line-break opportunities (ICU's, and the ones between Hebrew
// words that its older rules miss) so that lines keep whole words (a word longer than a line breaks
// between its characters). A tab reaches the next tab stop, counted from the line's start in its
// paragraph's direction. Only what a box can show is laid out: the lines up to a limit, and of each no
// more than its width can hold (see BoundedText). Positions are in pixels.
class TextLayout {
public:
    // The platform's default paragraph style puts a tab stop every this many points.
    static constexpr double kTabStopPoints = 28;

    struct Request {
        Font font;
        int pixelSize = 0;
        // Lines wrap at this width when `wraps`; a line that does not wrap is cut at it. 0: no bound.
        double maxWidth = 0;
        bool wraps = false;
        // Whether cut text ends in "…": a line cut at the width, or the last one when text is left over.
        bool truncatesTail = false;
        // The most lines laid out; 0: no bound but the largest picture drawn.
        std::size_t maxLines = 0;
        // Pixels between tab stops: a point's worth of them for each of the stops' points.
        double tabInterval = kTabStopPoints;
    };
    struct Glyph {
        FontFaces::Face* face;
        unsigned index;
        // From the line's left end, and up from its baseline.
        float x;
        float y;
    };
    struct Line {
        // Its glyphs in `glyphs()`, left to right: [begin, end).
        std::size_t begin = 0;
        std::size_t end = 0;
        double width = 0;
        // Its paragraph reads right to left: it starts at its right end.
        bool rightToLeft = false;
        // It does not show all its text: cut at the width, or the last laid out with text left over.
        bool cut = false;
    };

    // The largest side, in pixels, of anything laid out, of a box and of a device's text bitmap: text
    // past it is not looked at.
    static constexpr double kMaxSide = 16384;

    // The layout of `text` (drawn up to its first ill-formed UTF-8 sequence); null when no font can be
    // had or the size is not positive.
    static std::shared_ptr<const TextLayout> make(FontFaces& fonts, std::string_view text,
                                                  const Request& request);

    // The ascender and line height, in pixels, of `font` at `pixelSize`: false when no font can be had
    // or the size is not positive.
    static bool lineMetrics(FontFaces& fonts, const Font& font, int pixelSize, double& ascender,
                            double& lineHeight);

    const std::vector<Line>& lines() const { return _lines; }
    const std::vector<Glyph>& glyphs() const { return _glyphs; }
    int pixelSize() const { return _pixelSize; }
    double ascender() const { return _ascender; }
    double lineHeight() const { return _lineHeight; }
    double height() const { return static_cast<double>(_lines.size()) * _lineHeight; }
    // The widest line's width.
    double width() const;
    // False when text was left out at the line limit.
    bool complete() const { return _complete; }

private:
    class Builder;

    std::vector<Line> _lines;
    std::vector<Glyph> _glyphs;
    int _pixelSize = 0;
    double _ascender = 0;
    double _lineHeight = 0;
    bool _complete = true;
};

}  // namespace host
