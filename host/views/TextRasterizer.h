#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/views/Color.h"
#include "host/views/Font.h"
#include "host/views/Geometry.h"
#include "host/views/Label.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

struct _FcConfig;  // fontconfig's configuration

namespace host {

// The system-font text of the views: fonts found by name through fontconfig (the system font is the
// machine's sans-serif face), glyphs from FreeType, letters the font lacks from a CJK-capable fallback.
// Lays text out in lines (wrapped at words, or at letters within a long word, when asked) and draws it
// into premultiplied RGBA pixels. Main thread only, but for its making (see prepareInBackground).
class TextRasterizer {
public:
    enum class VerticalPlacement { Top, Center, Bottom };

    struct Style {
        Font font;
        Color color;
        TextAlignment alignment = TextAlignment::Natural;
        VerticalPlacement vertical = VerticalPlacement::Center;
        // Whether lines wrap at the box's width; a line that does not wrap is cut at the box's edge.
        bool wraps = false;
    };

    // Where a caret after the text's last letter goes, in pixels from the box's top left corner, and
    // where one before its first letter goes (`start`, on the first line).
    struct Caret {
        double x = 0;
        double top = 0;
        double height = 0;
        double start = 0;
        double startTop = 0;
    };

    static TextRasterizer& shared();
    // Makes the shared rasterizer on a worker: starting fontconfig reads every font configuration file of
    // the machine, longer than a frame, so a program calls this at launch and the first view with text
    // finds the fonts ready. shared() waits for the worker if it is still at it; a quit does not.
    static void prepareInBackground();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The size in points of `text` laid out in `font`, within `maxWidth` points when it wraps (0 or less:
    // no bound), and of its first `maxLines` lines only (0: all); what follows them is not laid out.
    // Zero for empty text or when no font can be found.
    Size measure(const std::string& text, const Font& font, double maxWidth, bool wraps,
                 std::size_t maxLines = 0);

    // Draws `text` into a box of `width` x `height` pixels at `scale` pixels per point: `pixels` becomes
    // width * height * 4 premultiplied RGBA bytes, top row first, clear where there is no text. Only what
    // the box shows is laid out: the lines that reach into it (text longer than the box shows from its
    // first line, whatever the placement) and, of a line that does not wrap, the letters up to the box's
    // edge; of the characters that take no room at one place, only as many as can still change a pixel.
    // Answers where a caret after the laid-out text goes (also for empty text). Text that is not UTF-8 is
    // drawn up to the first bad byte.
    Caret draw(const std::string& text, const Style& style, int width, int height, double scale,
               std::vector<std::uint8_t>& pixels);

private:
    TextRasterizer();

    struct Glyph {
        FT_Face face;
        unsigned index;
        double x;  // pixels from the line's start
    };
    struct Line {
        std::vector<Glyph> glyphs;
        double width = 0;
    };
    struct Metrics {
        double ascender = 0;
        double lineHeight = 0;
        // False when the layout stopped at its line limit with text left over.
        bool complete = true;
    };
    // How much of a text to lay out: at most `lines` lines (0: no bound) and the lines that begin within
    // `height` pixels (0 or less: no bound).
    struct LineLimit {
        std::size_t lines = 0;
        double height = 0;
    };

    // The face of `font` (null, logged once, when none can be had).
    FT_Face face(const Font& font);
    FT_Face fallbackFace();
    FT_Face openMatch(const std::string& pattern, bool bold);
    // Lays out `text` at `pixelSize` up to `limit`, wrapping it at `maxWidth` pixels or, when it does not
    // wrap, leaving out each line's letters past that width (0 or less: no bound); false when no font can
    // be had.
    bool layout(const std::string& text, const Font& font, int pixelSize, double maxWidth, bool wraps,
                const LineLimit& limit, std::vector<Line>& lines, Metrics& metrics);

    FT_Library _library = nullptr;
    // A configuration of our own, given back when the rasterizer goes, so nothing of fontconfig outlives it.
    ::_FcConfig* _config = nullptr;
    std::map<std::pair<std::string, bool>, FT_Face> _faces;
    FT_Face _fallback = nullptr;
    bool _fallbackLooked = false;
};

}  // namespace host
