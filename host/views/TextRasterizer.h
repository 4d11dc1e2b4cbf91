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

struct _FcConfig;   // fontconfig's configuration
struct _FcFontSet;  // a list of fontconfig's fonts

namespace host {

// The system-font text of the views: fonts found by name through fontconfig (the system font is the
// machine's sans-serif face), glyphs from FreeType, each letter the font lacks from the first font of
// fontconfig's fallback list that has it, colour glyphs (emoji) in their own colours.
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
        // Whether cut text ends in an ellipsis, as a label's does in tail-truncation mode: the box then
        // shows the lines that fit in it whole (at least one), and a line cut at the box's edge, or the
        // last one when text is left over, ends in "…".
        bool truncatesTail = false;
        // The most lines shown, as a label's number of lines; 0: as many as the box holds.
        std::size_t maxLines = 0;

        bool operator==(const Style& other) const {
            return font == other.font && color == other.color && alignment == other.alignment &&
                   vertical == other.vertical && wraps == other.wraps &&
                   truncatesTail == other.truncatesTail && maxLines == other.maxLines;
        }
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
    // The height in points of a line of `font` drawn at `scale` pixels per point (0 when no font can be
    // found), and how many lines `text` takes drawn so, wrapped at `maxWidth` points: at most `maxLines`
    // (0: no bound), and what follows them is not laid out.
    double lineHeight(const Font& font, double scale);
    std::size_t lineCount(const std::string& text, const Font& font, double maxWidth, double scale,
                          std::size_t maxLines);

    // Draws `text` into a box of `width` x `height` pixels at `scale` pixels per point: `pixels` becomes
    // width * height * 4 premultiplied RGBA bytes, top row first, clear where there is no text. Only what
    // the box shows is laid out: the lines that reach into it (text longer than the box shows from its
    // first line, whatever the placement) and, of a line that does not wrap, the letters up to the box's
    // edge; of the characters that take no room at one place, the first few (see PlaceBound).
    // Answers where a caret after the laid-out text goes (also for empty text). Text that is not UTF-8 is
    // drawn up to the first bad byte.
    Caret draw(const std::string& text, const Style& style, int width, int height, double scale,
               std::vector<std::uint8_t>& pixels);

private:
    TextRasterizer();

    // A font asked for by name and weight: its face, and fontconfig's fallback list for it (its fonts
    // best first, each adding letters the ones before lack), looked up when the face first lacks a letter.
    struct Family {
        std::string name;
        bool bold = false;
        FT_Face face = nullptr;
        ::_FcFontSet* fallbacks = nullptr;
        bool fallbacksLooked = false;
    };
    // A character's glyph as laid out: its face (none for a character that shows nothing), its index there
    // and its advance in pixels.
    struct Shape {
        FT_Face face = nullptr;
        unsigned index = 0;
        double advance = 0;
        bool loaded = false;
    };
    struct Glyph {
        FT_Face face;
        unsigned index;
        double x;  // pixels from the line's start
        bool breakable;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        double width = 0;
        // Set when the line does not show all its text: cut at the box's edge, or the last one laid out
        // with text left over.
        bool cut = false;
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
    class GlyphLookup;
    class PlaceBound;
    class LineBreaker;

    // The family of `font` (its face null, logged once, when none can be had).
    Family& family(const Font& font);
    // The face of the first font of `family`'s fallback list that has `letter`; null when none has it.
    FT_Face fallbackFace(Family& family, char32_t letter);
    FT_Face openMatch(const std::string& name, bool bold);
    FT_Face openFile(const char* file, int index);
    // Lays out `text` at `pixelSize` up to `limit`, wrapping it at `maxWidth` pixels or, when it does not
    // wrap, leaving out each line's letters past that width (0 or less: no bound); with `truncatesTail`,
    // only the lines that fit in the limit's height whole (at least one), the cut lines ending in an
    // ellipsis. False when no font can be had.
    bool layout(const std::string& text, const Font& font, int pixelSize, double maxWidth, bool wraps,
                const LineLimit& limit, bool truncatesTail, std::vector<Line>& lines, Metrics& metrics);

    FT_Library _library = nullptr;
    // A configuration of our own, given back when the rasterizer goes, so nothing of fontconfig outlives it.
    ::_FcConfig* _config = nullptr;
    std::map<std::pair<std::string, bool>, Family> _families;
    // The fallback lists' faces, by file and index.
    std::map<std::pair<std::string, int>, FT_Face> _fallbackFaces;
};

}  // namespace host
