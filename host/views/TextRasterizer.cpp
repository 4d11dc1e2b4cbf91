#include "host/views/TextRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <unicode/utf8.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "host/app/Log.h"

namespace host {

namespace {

// The family fontconfig gives for the platform's system font.
constexpr const char* kSystemFamily = "sans-serif";
// Ideographs a font lacks come from fonts for Simplified Chinese first, as on the game's own phones.
constexpr const char* kFallbackLanguage = "zh-cn";
constexpr char32_t kEllipsis = 0x2026;

bool isBreakable(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Ideographs break anywhere.
bool isIdeograph(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

bool mayBreakAfter(char32_t c) {
    return isBreakable(c) || isIdeograph(c);
}

// Sets `face` to draw at `pixelSize` and answers by how much its glyphs are scaled for it: 1 for an
// outline face; a face of bitmaps (a colour emoji font's) is set to the nearest of its sizes, at least as
// large when it has one, and its glyphs are scaled from there. 0 when the face cannot be sized.
double sizeFace(FT_Face face, int pixelSize) {
    if (FT_IS_SCALABLE(face))
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 ? 1 : 0;
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Pos size = face->available_sizes[i].y_ppem;
        if (best < 0) {
            best = i;
            continue;
        }
        const FT_Pos had = face->available_sizes[best].y_ppem;
        const FT_Pos wanted = static_cast<FT_Pos>(pixelSize) * 64;
        if (had < wanted ? size > had : size >= wanted && size < had) best = i;
    }
    if (best < 0 || FT_Select_Size(face, best) != 0 || face->size->metrics.y_ppem == 0) return 0;
    return static_cast<double>(pixelSize) / face->size->metrics.y_ppem;
}

FT_Int32 loadFlags(FT_Face face) {
    return FT_HAS_COLOR(face) ? FT_LOAD_COLOR : FT_LOAD_DEFAULT;
}

// The text's colour, premultiplied, 0 to 255 a channel, and its alpha.
struct Paint {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 0;
    double alpha = 0;
};

// A glyph as it is drawn, made once a draw however often the text repeats it: its pixels at the drawn
// size, coverage (a byte a pixel) or, of a colour glyph, premultiplied RGBA, and where they lie from the
// glyph's origin (`top` up from the baseline).
struct GlyphImage {
    std::vector<std::uint8_t> pixels;
    int columns = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    bool colour = false;
};

// The image of the glyph rendered in `slot`, `scale` times the size of its bitmap: a scaled pixel is the
// mean of the bitmap's pixels it covers. Empty for a glyph without ink or of a kind not drawn.
GlyphImage imageOf(const FT_GlyphSlot slot, double scale) {
    GlyphImage image;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    if (!image.colour && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return image;
    if (bitmap.width == 0 || bitmap.rows == 0) return image;
    image.columns = std::max(1, static_cast<int>(std::lround(bitmap.width * scale)));
    image.rows = std::max(1, static_cast<int>(std::lround(bitmap.rows * scale)));
    image.left = static_cast<int>(std::lround(slot->bitmap_left * scale));
    image.top = static_cast<int>(std::lround(slot->bitmap_top * scale));
    const int channels = image.colour ? 4 : 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows * channels);
    // The bitmap's pixels under the image's pixel `at` along one side of `size` pixels: [first, end).
    auto span = [scale](int at, unsigned size, unsigned& first, unsigned& end) {
        first = std::min(size - 1, static_cast<unsigned>(at / scale));
        end = std::clamp(static_cast<unsigned>((at + 1) / scale), first + 1, size);
    };
    std::uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.rows; ++y) {
        unsigned top = 0, bottom = 0;
        span(y, bitmap.rows, top, bottom);
        for (int x = 0; x < image.columns; ++x) {
            unsigned first = 0, end = 0;
            span(x, bitmap.width, first, end);
            double sum[4] = {0, 0, 0, 0};
            for (unsigned sy = top; sy < bottom; ++sy) {
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
                for (unsigned sx = first; sx < end; ++sx) {
                    if (!image.colour) {
                        sum[0] += row[sx];
                        continue;
                    }
                    // FreeType's colour bitmaps are BGRA.
                    sum[0] += row[sx * 4 + 2];
                    sum[1] += row[sx * 4 + 1];
                    sum[2] += row[sx * 4];
                    sum[3] += row[sx * 4 + 3];
                }
            }
            const double covered = (bottom - top) * (end - first);
            for (int i = 0; i < channels; ++i)
                *out++ = static_cast<std::uint8_t>(std::lround(sum[i] / covered));
        }
    }
    return image;
}

// Draws `image` with its origin at (`x`, `baseline`): coverage in the text's colour, a colour glyph in its
// own colours at the text's alpha, each over what is drawn there.
void composite(const GlyphImage& image, int x, int baseline, const Paint& paint, int width, int height,
               std::vector<std::uint8_t>& pixels) {
    const int left = x + image.left;
    const int upper = baseline - image.top;
    const std::uint8_t* in = image.pixels.data();
    const int channels = image.colour ? 4 : 1;
    for (int y = 0; y < image.rows; ++y) {
        const int py = upper + y;
        for (int column = 0; column < image.columns; ++column, in += channels) {
            const int px = left + column;
            if (py < 0 || py >= height || px < 0 || px >= width) continue;
            double source[4];
            if (image.colour) {
                for (int i = 0; i < 4; ++i) source[i] = in[i] * paint.alpha;
            } else {
                const double coverage = in[0] / 255.0;
                source[0] = paint.red * coverage;
                source[1] = paint.green * coverage;
                source[2] = paint.blue * coverage;
                source[3] = paint.opacity * coverage;
            }
            if (source[3] <= 0) continue;
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * width + px) * 4];
            const double keep = 1 - source[3] / 255;
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<std::uint8_t>(std::lround(source[i] + out[i] * keep));
        }
    }
}

}  // namespace

// Each character's glyph, looked up once per layout (text of marks that take no room repeats a few
// characters many times over): from the font, else from the first font of its fallback list that has
// it, else the font's own glyph for a missing letter. Each face is sized when first used.
class TextRasterizer::GlyphLookup {
public:
    GlyphLookup(TextRasterizer& fonts, Family& family, int pixelSize)
        : _fonts(fonts), _family(family), _pixelSize(pixelSize) {}

    const Shape& shapeOf(char32_t letter) {
        Recent& recent = _recent[letter % _recent.size()];
        if (recent.shape && recent.letter == letter) return *recent.shape;
        auto [found, added] = _shapes.try_emplace(letter);
        if (added) found->second = look(letter);
        recent = {letter, &found->second};
        return found->second;
    }

private:
    Shape look(char32_t letter) {
        Shape shape;
        // Control characters (a tab, say) show nothing and take no room: the fonts have no glyph for them
        // but the box for a missing letter.
        if (letter < 0x20) {
            shape.loaded = true;
            return shape;
        }
        shape.face = _family.face;
        shape.index = FT_Get_Char_Index(shape.face, static_cast<FT_ULong>(letter));
        if (shape.index == 0) {
            if (FT_Face other = _fonts.fallbackFace(_family, letter)) {
                shape.face = other;
                shape.index = FT_Get_Char_Index(other, static_cast<FT_ULong>(letter));
            }
        }
        const double scale = sized(shape.face);
        if (scale > 0 && FT_Load_Glyph(shape.face, shape.index, loadFlags(shape.face)) == 0) {
            shape.loaded = true;
            shape.advance = shape.face->glyph->advance.x / 64.0 * scale;
        }
        return shape;
    }
    double sized(FT_Face face) {
        for (const auto& [had, scale] : _sized) {
            if (had == face) return scale;
        }
        const double scale = sizeFace(face, _pixelSize);
        _sized.emplace_back(face, scale);
        return scale;
    }

    TextRasterizer& _fonts;
    Family& _family;
    const int _pixelSize;
    std::unordered_map<char32_t, Shape> _shapes;
    std::vector<std::pair<FT_Face, double>> _sized;
    // The shapes last looked up, by the letter's low bits: a text's letters come from few blocks.
    struct Recent {
        char32_t letter = 0;
        const Shape* shape = nullptr;
    };
    std::array<Recent, 256> _recent{};
};

// Characters that take no room (combining marks, joiners, zero-width spaces, tabs, variation selectors:
// whatever the fonts give no advance) pile up at one place of a line, and past the first few a pile shows
// nothing anyone can read. As Unicode's stream-safe text holds at most 30 non-starters after a base, a
// place keeps its first 30 such characters, of whatever kinds, and the rest are passed over: what a text
// costs is bounded by the characters that take room. A place ends at each character that takes room and
// at each line's end.
class TextRasterizer::PlaceBound {
public:
    static constexpr unsigned kKeptAtOnePlace = 30;

    // Whether one more character that takes no room is kept at this place.
    bool keepsAnother() {
        if (_kept == kKeptAtOnePlace) return false;
        ++_kept;
        return true;
    }
    void nextPlace() {
        _kept = 0;
        ++_place;
    }
    // `letter`, at bytes [begin, end) of the text, is passed over at this place, which is full. When the
    // place passed it over before, the text since may repeat, and the place passes over the repeats too:
    // answers where they end (`end` when there are none), found without decoding them. As far as each
    // byte equals the one a period before it, the text repeats what the place passed over in that period.
    std::int32_t passOver(char32_t letter, const std::uint8_t* bytes, std::int32_t begin, std::int32_t end,
                          std::int32_t length) {
        Seen& seen = _seen[letter % _seen.size()];
        const bool again = seen.place == _place && seen.letter == letter;
        const std::int32_t period = begin - seen.at;
        seen = {letter, _place, begin};
        if (!again) return end;
        std::int32_t same = begin;
        constexpr std::int32_t kBlock = 4096;
        while (length - same >= kBlock && std::memcmp(bytes + same, bytes + same - period, kBlock) == 0)
            same += kBlock;
        while (same < length && bytes[same] == bytes[same - period]) ++same;
        return std::max(end, begin + (same - begin) / period * period);
    }

private:
    // Where a letter was last passed over, and at which place, by the letter's low bits.
    struct Seen {
        char32_t letter = 0;
        unsigned place = 0;
        std::int32_t at = 0;
    };
    unsigned _kept = 0;
    unsigned _place = 1;
    std::array<Seen, 256> _seen{};
};

// Lays glyphs in lines. A line that wraps breaks after its last space, tab or ideograph when the next
// letter would pass the width, carrying the word begun over to the next line (a word wider than a line
// breaks between letters); of a line that does not wrap, the letters past the edge are left out. At the
// line limit the last line breaks where it would have broken for the next, and is marked cut.
class TextRasterizer::LineBreaker {
public:
    LineBreaker(std::vector<Line>& lines, double maxWidth, bool wraps, std::size_t maxLines)
        : _lines(lines),
          _maxWidth(maxWidth),
          _wraps(wraps && maxWidth > 0),
          _cutsLines(!wraps && maxWidth > 0),
          _maxLines(maxLines) {}

    // A line feed: false when the limit holds no more lines.
    bool lineFeed() {
        if (full()) {
            _lines.back().cut = true;
            return false;
        }
        _lines.emplace_back();
        _breakAt = 0;
        _pastEdge = false;
        return true;
    }
    // Whether `letter` is left out before it is looked up: the rest of a line that does not wrap, past the
    // box's edge, and spaces past a wrapping line's end, which take no room there but still end its last
    // word (the next goes to the next line).
    bool leavesOut(char32_t letter) {
        if (_pastEdge) {
            _lines.back().cut = true;
            return true;
        }
        if (!_wraps || _lines.back().width < _maxWidth || !isBreakable(letter)) return false;
        _breakAt = _lines.back().glyphs.size();
        return true;
    }
    // Where the run of characters left out that goes on at byte `at` ends: at the next one that is not
    // (a line feed past the edge, a letter after the spaces), or at an ill-formed sequence.
    std::int32_t endOfLeftOut(const std::uint8_t* bytes, std::int32_t at, std::int32_t length) const {
        while (at < length) {
            std::int32_t next = at;
            UChar32 c;
            U8_NEXT(bytes, next, length, c);
            if (c < 0 || c == '\n' || (!_pastEdge && !isBreakable(static_cast<char32_t>(c)))) break;
            at = next;
        }
        return at;
    }
    // Lays `letter` at the end of the line, first wrapping the line if it would pass the width; false
    // when that would begin a line past the limit.
    bool add(char32_t letter, const Shape& shape) {
        Line* line = &_lines.back();
        if (_wraps && line->width + shape.advance > _maxWidth && !line->glyphs.empty() &&
            !isBreakable(letter)) {
            // The word begun on this line goes on the next, unless it fills the line alone.
            const std::size_t keep = _breakAt > 0 && !isIdeograph(letter) ? _breakAt : line->glyphs.size();
            const double shift = keep < line->glyphs.size() ? line->glyphs[keep].x : line->width;
            if (full()) {
                line->glyphs.resize(keep);
                line->width = shift;
                line->cut = true;
                return false;
            }
            Line next;
            for (std::size_t i = keep; i < line->glyphs.size(); ++i) {
                Glyph moved = line->glyphs[i];
                moved.x -= shift;
                next.glyphs.push_back(moved);
            }
            next.width = line->width - shift;
            line->glyphs.resize(keep);
            line->width = shift;
            _lines.push_back(std::move(next));
            line = &_lines.back();
            _breakAt = 0;
        }
        line->glyphs.push_back({shape.face, shape.index, line->width, isBreakable(letter)});
        line->width += shape.advance;
        if (mayBreakAfter(letter)) _breakAt = line->glyphs.size();
        if (_cutsLines && line->width >= _maxWidth) {
            _pastEdge = true;
            line->cut = line->width > _maxWidth;
        }
        return true;
    }
    // A letter passed over at a full place still lets the line break after it.
    void passedOver(char32_t letter) {
        if (mayBreakAfter(letter)) _breakAt = _lines.back().glyphs.size();
    }
    // Ends each cut line in `ellipsis`: letters go from its end until the ellipsis fits in the width,
    // and so do the spaces before it.
    void endCutLinesIn(const Shape& ellipsis) {
        for (Line& line : _lines) {
            if (!line.cut) continue;
            while (!line.glyphs.empty() && (line.glyphs.back().breakable ||
                                            (_maxWidth > 0 && line.width + ellipsis.advance > _maxWidth))) {
                line.width = line.glyphs.back().x;
                line.glyphs.pop_back();
            }
            line.glyphs.push_back({ellipsis.face, ellipsis.index, line.width, false});
            line.width += ellipsis.advance;
        }
    }

private:
    bool full() const { return _maxLines > 0 && _lines.size() >= _maxLines; }

    std::vector<Line>& _lines;
    const double _maxWidth;
    const bool _wraps;
    const bool _cutsLines;
    const std::size_t _maxLines;
    // Where the current line may break: the glyph count after the last break seen.
    std::size_t _breakAt = 0;
    // Set while the rest of a line that does not wrap lies beyond the box's edge.
    bool _pastEdge = false;
};

TextRasterizer& TextRasterizer::shared() {
    static TextRasterizer rasterizer;
    return rasterizer;
}

void TextRasterizer::prepareInBackground() {
    log("host: preparing the fonts on a worker");
    // Left to run, not waited for: on a busy machine fontconfig's reading takes seconds, and a quit must
    // not wait for it. The worker touches nothing but the rasterizer it makes, which outlives it.
    try {
        std::thread([] { shared(); }).detach();
    } catch (const std::system_error& error) {
        log("host: cannot start the fonts' worker (%s); the first text starts them", error.what());
    }
}

TextRasterizer::TextRasterizer() {
    if (FT_Init_FreeType(&_library) != 0) {
        _library = nullptr;
        log("host: cannot start FreeType; views draw no text");
    }
    _config = FcInitLoadConfigAndFonts();
    if (!_config) log("host: cannot start fontconfig; views draw no text");
}

TextRasterizer::~TextRasterizer() {
    for (auto& entry : _families) {
        if (entry.second.face) FT_Done_Face(entry.second.face);
        if (entry.second.fallbacks) FcFontSetDestroy(entry.second.fallbacks);
    }
    for (auto& entry : _fallbackFaces) {
        if (entry.second) FT_Done_Face(entry.second);
    }
    if (_library) FT_Done_FreeType(_library);
    if (_config) FcConfigDestroy(_config);
}

namespace {

// fontconfig's pattern for the font `name` of the weight asked for, its defaults filled in.
FcPattern* fontPattern(FcConfig* config, const std::string& name, bool bold, const char* language) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return nullptr;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

}  // namespace

FT_Face TextRasterizer::openFile(const char* file, int index) {
    FT_Face face = nullptr;
    if (FT_New_Face(_library, file, index, &face) != 0) return nullptr;
    return face;
}

FT_Face TextRasterizer::openMatch(const std::string& name, bool bold) {
    if (!_library || !_config) return nullptr;
    FcPattern* wanted = fontPattern(_config, name, bold, nullptr);
    if (!wanted) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(_config, wanted, &result);
    FcPatternDestroy(wanted);
    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = openFile(reinterpret_cast<const char*>(file), index);
    }
    if (match) FcPatternDestroy(match);
    return face;
}

TextRasterizer::Family& TextRasterizer::family(const Font& font) {
    const std::string name =
        font.name.empty() || font.name == Font::kSystemFontName ? kSystemFamily : font.name;
    const auto key = std::make_pair(name, font.bold);
    auto found = _families.find(key);
    if (found != _families.end()) return found->second;
    Family& added = _families[key];
    added.name = name;
    added.bold = font.bold;
    added.face = openMatch(name, font.bold);
    if (!added.face) log("host: no font for \"%s\"; its text is not drawn", name.c_str());
    return added;
}

FT_Face TextRasterizer::fallbackFace(Family& family, char32_t letter) {
    if (!family.fallbacksLooked) {
        family.fallbacksLooked = true;
        if (FcPattern* wanted = fontPattern(_config, family.name, family.bold, kFallbackLanguage)) {
            FcResult result = FcResultNoMatch;
            family.fallbacks = FcFontSort(_config, wanted, FcTrue, nullptr, &result);
            FcPatternDestroy(wanted);
        }
    }
    if (!family.fallbacks) return nullptr;
    for (int i = 0; i < family.fallbacks->nfont; ++i) {
        FcPattern* font = family.fallbacks->fonts[i];
        FcCharSet* letters = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &letters) != FcResultMatch ||
            !FcCharSetHasChar(letters, static_cast<FcChar32>(letter)))
            continue;
        // Outline faces, and faces of colour bitmaps (emoji), which are scaled; other bitmap faces come
        // in few sizes.
        FcBool scalable = FcFalse;
        FcBool colour = FcFalse;
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        FcPatternGetBool(font, FC_COLOR, 0, &colour);
        if (!scalable && !colour) continue;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        auto opened = _fallbackFaces.find(key);
        if (opened == _fallbackFaces.end())
            opened = _fallbackFaces.emplace(key, openFile(key.first.c_str(), index)).first;
        FT_Face face = opened->second;
        if (face && face != family.face && FT_Get_Char_Index(face, static_cast<FT_ULong>(letter)) != 0)
            return face;
    }
    return nullptr;
}

bool TextRasterizer::layout(const std::string& text, const Font& font, int pixelSize, double maxWidth,
                            bool wraps, const LineLimit& limit, bool truncatesTail, std::vector<Line>& lines,
                            Metrics& metrics) {
    lines.assign(1, Line());
    Family& primary = family(font);
    if (!primary.face || pixelSize <= 0) return false;
    const double scale = sizeFace(primary.face, pixelSize);
    if (scale <= 0) return false;
    metrics.ascender = primary.face->size->metrics.ascender / 64.0 * scale;
    metrics.lineHeight = primary.face->size->metrics.height / 64.0 * scale;
    metrics.complete = true;
    std::size_t maxLines = limit.lines;
    if (limit.height > 0 && metrics.lineHeight > 0) {
        // A line that reaches past the box by less than half a pixel still fits in it whole.
        const double reaching = truncatesTail
                                    ? std::max(1.0, std::floor((limit.height + 0.5) / metrics.lineHeight))
                                    : std::ceil(limit.height / metrics.lineHeight);
        const auto bound = static_cast<std::size_t>(reaching);
        maxLines = maxLines == 0 ? bound : std::min(maxLines, bound);
    }

    GlyphLookup glyphs(*this, primary, pixelSize);
    PlaceBound place;
    LineBreaker breaker(lines, maxWidth, wraps, maxLines);
    // Decoded as it goes, up to the first ill-formed sequence: text past what shows is never looked at.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t at = 0; at < length;) {
        const int32_t begin = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) break;
        if (c == '\n') {
            if (!breaker.lineFeed()) {
                metrics.complete = false;
                break;
            }
            place.nextPlace();
            continue;
        }
        const auto letter = static_cast<char32_t>(c);
        if (breaker.leavesOut(letter)) {
            at = breaker.endOfLeftOut(bytes, at, length);
            continue;
        }
        const Shape& shape = glyphs.shapeOf(letter);
        if (!shape.loaded) continue;
        if (shape.advance == 0 && !place.keepsAnother()) {
            breaker.passedOver(letter);
            at = place.passOver(letter, bytes, begin, at, length);
            continue;
        }
        if (!breaker.add(letter, shape)) {
            metrics.complete = false;
            break;
        }
        if (shape.advance != 0) place.nextPlace();
    }
    if (truncatesTail) {
        const Shape& ellipsis = glyphs.shapeOf(kEllipsis);
        if (ellipsis.loaded) breaker.endCutLinesIn(ellipsis);
    }
    return true;
}

Size TextRasterizer::measure(const std::string& text, const Font& font, double maxWidth, bool wraps,
                             std::size_t maxLines) {
    if (text.empty()) return {0, 0};
    // Laid out at four pixels a point for precision, then brought back to points.
    constexpr double kPrecision = 4;
    const int pixelSize = static_cast<int>(std::lround(font.pointSize * kPrecision));
    std::vector<Line> lines;
    Metrics metrics;
    // A line that does not wrap is measured whole.
    const double width = wraps ? maxWidth * kPrecision : 0;
    if (!layout(text, font, pixelSize, width, wraps, {maxLines, 0}, false, lines, metrics)) return {0, 0};
    double widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    return {std::ceil(widest / kPrecision), std::ceil(lines.size() * metrics.lineHeight / kPrecision)};
}

double TextRasterizer::lineHeight(const Font& font, double scale) {
    std::vector<Line> lines;
    Metrics metrics;
    const int pixelSize = static_cast<int>(std::lround(font.pointSize * scale));
    if (scale <= 0 || !layout("", font, pixelSize, 0, false, {}, false, lines, metrics)) return 0;
    return metrics.lineHeight / scale;
}

std::size_t TextRasterizer::lineCount(const std::string& text, const Font& font, double maxWidth,
                                      double scale, std::size_t maxLines) {
    if (text.empty()) return 0;
    std::vector<Line> lines;
    Metrics metrics;
    const int pixelSize = static_cast<int>(std::lround(font.pointSize * scale));
    if (!layout(text, font, pixelSize, maxWidth * scale, true, {maxLines, 0}, false, lines, metrics))
        return 0;
    return lines.size();
}

TextRasterizer::Caret TextRasterizer::draw(const std::string& text, const Style& style, int width, int height,
                                           double scale, std::vector<std::uint8_t>& pixels) {
    pixels.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    // A box without pixels shows nothing, so nothing is laid out.
    if (width <= 0 || height <= 0) return {};
    const int pixelSize = static_cast<int>(std::lround(style.font.pointSize * scale));
    std::vector<Line> lines;
    Metrics metrics;
    const LineLimit limit{style.maxLines, static_cast<double>(height)};
    if (!layout(text, style.font, pixelSize, width, style.wraps, limit, style.truncatesTail, lines, metrics))
        return {};

    // Lines that fit are placed in the box; text longer than the box shows from its first line down, as
    // far as the box reaches.
    const double total = lines.size() * metrics.lineHeight;
    const bool fits = metrics.complete || total <= height;
    double top = 0;
    if (fits && style.vertical == VerticalPlacement::Center) top = std::floor((height - total) / 2);
    if (fits && style.vertical == VerticalPlacement::Bottom) top = height - total;
    auto lineStart = [&](const Line& line) {
        if (style.alignment == TextAlignment::Center) return std::floor((width - line.width) / 2);
        if (style.alignment == TextAlignment::Right) return width - line.width;
        return 0.0;
    };

    Paint paint;
    paint.alpha = std::clamp(style.color.alpha, 0.0, 1.0);
    paint.red = std::clamp(style.color.red, 0.0, 1.0) * paint.alpha * 255;
    paint.green = std::clamp(style.color.green, 0.0, 1.0) * paint.alpha * 255;
    paint.blue = std::clamp(style.color.blue, 0.0, 1.0) * paint.alpha * 255;
    paint.opacity = paint.alpha * 255;
    // Each glyph is rendered once, however often it recurs.
    std::map<std::pair<FT_Face, unsigned>, GlyphImage> images;
    FT_Face sized = nullptr;
    double glyphScale = 0;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const Line& line = lines[row];
        const double x0 = lineStart(line);
        const int baseline = static_cast<int>(std::lround(top + row * metrics.lineHeight + metrics.ascender));
        for (const Glyph& glyph : line.glyphs) {
            if (!glyph.face) continue;
            auto [image, added] = images.try_emplace({glyph.face, glyph.index});
            if (added) {
                if (glyph.face != sized) {
                    sized = glyph.face;
                    glyphScale = sizeFace(glyph.face, pixelSize);
                }
                if (glyphScale > 0 &&
                    FT_Load_Glyph(glyph.face, glyph.index, loadFlags(glyph.face) | FT_LOAD_RENDER) == 0)
                    image->second = imageOf(glyph.face->glyph, glyphScale);
            }
            const int x = static_cast<int>(std::lround(x0 + glyph.x));
            composite(image->second, x, baseline, paint, width, height, pixels);
        }
    }
    const Line& last = lines.back();
    return {lineStart(last) + last.width, top + (lines.size() - 1) * metrics.lineHeight, metrics.lineHeight,
            lineStart(lines.front()), top};
}

}  // namespace host
