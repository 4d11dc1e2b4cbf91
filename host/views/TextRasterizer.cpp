#include "host/views/TextRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <unicode/utf8.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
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
constexpr const char* kFallbackPattern = "sans-serif:lang=zh-cn";

bool isBreakable(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Ideographs break anywhere.
bool isIdeograph(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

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
    for (auto& entry : _faces) {
        if (entry.second) FT_Done_Face(entry.second);
    }
    if (_fallback) FT_Done_Face(_fallback);
    if (_library) FT_Done_FreeType(_library);
    if (_config) FcConfigDestroy(_config);
}

FT_Face TextRasterizer::openMatch(const std::string& pattern, bool bold) {
    if (!_library || !_config) return nullptr;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!wanted) return nullptr;
    FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(wanted, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(_config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(_config, wanted, &result);
    FcPatternDestroy(wanted);
    FT_Face face = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(_library, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
    }
    if (match) FcPatternDestroy(match);
    return face;
}

FT_Face TextRasterizer::face(const Font& font) {
    const std::string family =
        font.name.empty() || font.name == Font::kSystemFontName ? kSystemFamily : font.name;
    const auto key = std::make_pair(family, font.bold);
    auto found = _faces.find(key);
    if (found != _faces.end()) return found->second;
    FT_Face opened = openMatch(family, font.bold);
    if (!opened) log("host: no font for \"%s\"; its text is not drawn", family.c_str());
    _faces.emplace(key, opened);
    return opened;
}

FT_Face TextRasterizer::fallbackFace() {
    if (!_fallbackLooked) {
        _fallbackLooked = true;
        _fallback = openMatch(kFallbackPattern, false);
    }
    return _fallback;
}

bool TextRasterizer::layout(const std::string& text, const Font& font, int pixelSize, double maxWidth,
                            bool wraps, const LineLimit& limit, std::vector<Line>& lines, Metrics& metrics) {
    lines.assign(1, Line());
    FT_Face primary = face(font);
    if (!primary || pixelSize <= 0) return false;
    FT_Set_Pixel_Sizes(primary, 0, static_cast<FT_UInt>(pixelSize));
    metrics.ascender = primary->size->metrics.ascender / 64.0;
    metrics.lineHeight = primary->size->metrics.height / 64.0;
    metrics.complete = true;
    std::size_t maxLines = limit.lines;
    if (limit.height > 0 && metrics.lineHeight > 0) {
        const auto reaching = static_cast<std::size_t>(std::ceil(limit.height / metrics.lineHeight));
        maxLines = maxLines == 0 ? reaching : std::min(maxLines, reaching);
    }
    const bool cutsLines = maxWidth > 0 && !wraps;
    FT_Face fallback = nullptr;
    bool fallbackSized = false;

    // Each character's glyph is looked up once per layout: text of marks that take no room repeats a few
    // characters many times over.
    struct Shape {
        FT_Face face = nullptr;
        FT_UInt index = 0;
        double advance = 0;
        bool loaded = false;
        bool ink = false;
        // How often the glyph was laid at the current place (see `place` below).
        std::size_t place = 0;
        unsigned copies = 0;
    };
    std::unordered_map<char32_t, Shape> shapes;
    char32_t lastLetter = 0;
    Shape* last = nullptr;
    auto shapeOf = [&](char32_t letter) -> Shape& {
        if (last && letter == lastLetter) return *last;
        auto [found, added] = shapes.try_emplace(letter);
        Shape& shape = found->second;
        if (added) {
            shape.face = primary;
            shape.index = FT_Get_Char_Index(primary, static_cast<FT_ULong>(letter));
            if (shape.index == 0) {
                if (!fallback) fallback = fallbackFace();
                const FT_UInt other =
                    fallback ? FT_Get_Char_Index(fallback, static_cast<FT_ULong>(letter)) : 0;
                if (other != 0) {
                    if (!fallbackSized) FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(pixelSize));
                    fallbackSized = true;
                    shape.face = fallback;
                    shape.index = other;
                }
            }
            if (FT_Load_Glyph(shape.face, shape.index, FT_LOAD_DEFAULT) == 0) {
                const FT_GlyphSlot slot = shape.face->glyph;
                shape.loaded = true;
                shape.advance = slot->advance.x / 64.0;
                shape.ink = slot->format == FT_GLYPH_FORMAT_OUTLINE
                                ? slot->outline.n_contours > 0
                                : slot->format != FT_GLYPH_FORMAT_BITMAP ||
                                      (slot->bitmap.width > 0 && slot->bitmap.rows > 0);
            }
        }
        lastLetter = letter;
        last = &shape;
        return shape;
    };
    // Glyphs that take no room pile up at one place of a line, and a pile shows no more than its first
    // copies: drawn in one colour, each copy of a glyph that changes a pixel darkens it by a step or more,
    // so at most 255 times, and once a copy leaves a pixel as it is every later copy there does too. So a
    // place keeps one glyph without ink and 255 copies of each glyph with ink, and passes over the rest.
    // `place` counts the places; a new one begins after each glyph that moves the pen or may end a line,
    // and on each new line, so that what is passed over never straddles a break.
    constexpr unsigned kCopiesThatShow = 255;
    std::size_t place = 1;
    bool placeHasBlank = false;
    auto nextPlace = [&] {
        ++place;
        placeHasBlank = false;
    };

    // Where the current line may break: the glyph count after the last space seen.
    std::size_t breakAt = 0;
    // Set while the rest of a line that does not wrap lies beyond the box's edge.
    bool pastEdge = false;
    // Decoded as it goes, up to the first ill-formed sequence: text past what shows is never looked at.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    for (int32_t at = 0; at < length;) {
        const int32_t begin = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) break;
        if (c == '\n') {
            // A line more than the box holds ends the layout.
            if (maxLines > 0 && lines.size() >= maxLines) {
                metrics.complete = false;
                break;
            }
            lines.emplace_back();
            breakAt = 0;
            pastEdge = false;
            nextPlace();
            continue;
        }
        if (pastEdge) continue;
        const auto letter = static_cast<char32_t>(c);
        // Spaces past a wrapping line's end take no room there, and the next word goes to the next line.
        if (wraps && maxWidth > 0 && lines.back().width >= maxWidth && isBreakable(letter)) continue;
        Shape& shape = shapeOf(letter);
        if (!shape.loaded) continue;
        const double advance = shape.advance;
        Line* line = &lines.back();
        if (wraps && maxWidth > 0 && line->width + advance > maxWidth && !line->glyphs.empty() &&
            !isBreakable(letter)) {
            if (maxLines > 0 && lines.size() >= maxLines) {
                metrics.complete = false;
                break;
            }
            // Carry the word begun on this line over, unless it fills the line alone.
            std::size_t keep = breakAt > 0 && !isIdeograph(letter) ? breakAt : line->glyphs.size();
            Line next;
            const double shift = keep < line->glyphs.size() ? line->glyphs[keep].x : line->width;
            for (std::size_t i = keep; i < line->glyphs.size(); ++i) {
                Glyph moved = line->glyphs[i];
                moved.x -= shift;
                next.glyphs.push_back(moved);
            }
            next.width = line->width - shift;
            line->glyphs.resize(keep);
            line->width = shift;
            lines.push_back(std::move(next));
            line = &lines.back();
            breakAt = 0;
            nextPlace();
        }
        const bool mayBreak = isBreakable(letter) || isIdeograph(letter);
        if (advance == 0 && !mayBreak) {
            if (shape.place != place) {
                shape.place = place;
                shape.copies = 0;
            }
            if (shape.ink ? shape.copies >= kCopiesThatShow : placeHasBlank) {
                // So are its repeats here, found without decoding them: as far as each byte equals the one
                // a character before it, the text repeats the character.
                const int32_t size = at - begin;
                int32_t same = at;
                constexpr int32_t kBlock = 4096;
                while (length - same >= kBlock && std::memcmp(bytes + same, bytes + same - size, kBlock) == 0)
                    same += kBlock;
                while (same < length && bytes[same] == bytes[same - size]) ++same;
                at = begin + (same - begin) / size * size;
                continue;
            }
            placeHasBlank = placeHasBlank || !shape.ink;
            ++shape.copies;
        }
        line->glyphs.push_back({shape.face, shape.index, line->width});
        line->width += advance;
        if (mayBreak) breakAt = line->glyphs.size();
        if (advance != 0 || mayBreak) nextPlace();
        if (cutsLines && line->width >= maxWidth) pastEdge = true;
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
    if (!layout(text, font, pixelSize, width, wraps, {maxLines, 0}, lines, metrics)) return {0, 0};
    double widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    return {std::ceil(widest / kPrecision), std::ceil(lines.size() * metrics.lineHeight / kPrecision)};
}

TextRasterizer::Caret TextRasterizer::draw(const std::string& text, const Style& style, int width, int height,
                                           double scale, std::vector<std::uint8_t>& pixels) {
    pixels.assign(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    // A box without pixels shows nothing, so nothing is laid out.
    if (width <= 0 || height <= 0) return {};
    const int pixelSize = static_cast<int>(std::lround(style.font.pointSize * scale));
    std::vector<Line> lines;
    Metrics metrics;
    if (!layout(text, style.font, pixelSize, width, style.wraps, {0, static_cast<double>(height)}, lines,
                metrics))
        return {};

    // Text longer than the box shows from its first line down, as far as the box reaches.
    const double total = lines.size() * metrics.lineHeight;
    double top = 0;
    if (metrics.complete && style.vertical == VerticalPlacement::Center)
        top = std::floor((height - total) / 2);
    if (metrics.complete && style.vertical == VerticalPlacement::Bottom) top = height - total;
    auto lineStart = [&](const Line& line) {
        if (style.alignment == TextAlignment::Center) return std::floor((width - line.width) / 2);
        if (style.alignment == TextAlignment::Right) return width - line.width;
        return 0.0;
    };

    const double alpha = std::clamp(style.color.alpha, 0.0, 1.0);
    const double red = std::clamp(style.color.red, 0.0, 1.0) * alpha * 255;
    const double green = std::clamp(style.color.green, 0.0, 1.0) * alpha * 255;
    const double blue = std::clamp(style.color.blue, 0.0, 1.0) * alpha * 255;
    const double opacity = alpha * 255;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const Line& line = lines[row];
        const double x0 = lineStart(line);
        const int baseline = static_cast<int>(std::lround(top + row * metrics.lineHeight + metrics.ascender));
        for (const Glyph& glyph : line.glyphs) {
            FT_Set_Pixel_Sizes(glyph.face, 0, static_cast<FT_UInt>(pixelSize));
            if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = glyph.face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            const int left = static_cast<int>(std::lround(x0 + glyph.x)) + slot->bitmap_left;
            const int upper = baseline - slot->bitmap_top;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const int py = upper + static_cast<int>(y);
                if (py < 0 || py >= height) continue;
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    const int px = left + static_cast<int>(x);
                    if (px < 0 || px >= width) continue;
                    const double coverage = bitmap.buffer[y * bitmap.pitch + x] / 255.0;
                    if (coverage <= 0) continue;
                    std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * width + px) * 4];
                    // Source over what overlapping glyphs left.
                    const double keep = 1 - coverage * alpha;
                    out[0] = static_cast<std::uint8_t>(std::lround(red * coverage + out[0] * keep));
                    out[1] = static_cast<std::uint8_t>(std::lround(green * coverage + out[1] * keep));
                    out[2] = static_cast<std::uint8_t>(std::lround(blue * coverage + out[2] * keep));
                    out[3] = static_cast<std::uint8_t>(std::lround(opacity * coverage + out[3] * keep));
                }
            }
        }
    }
    const Line& last = lines.back();
    return {lineStart(last) + last.width, top + (lines.size() - 1) * metrics.lineHeight, metrics.lineHeight,
            lineStart(lines.front()), top};
}

}  // namespace host
