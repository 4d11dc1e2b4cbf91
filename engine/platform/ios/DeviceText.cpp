// The device's text renderer: system-font text drawn into premultiplied RGBA bitmaps. Fonts are found by
// name through fontconfig, glyphs come from FreeType; letters the chosen font lacks (Chinese, Japanese,
// Korean and the like) come from a fallback font that has them.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"

namespace fern {

namespace {

// No side of a text bitmap is longer than this; larger boxes are refused rather than allocated.
constexpr unsigned kMaxCanvasSide = 16384;
// A box component of 0 measures without bound.
constexpr unsigned kUnbounded = 2147483647u;

// The font the platform calls its system font.
constexpr const char* kSystemFamily = "sans-serif";

// A strict UTF-8 reading: the text up to the first ill-formed sequence.
std::u32string decodeUtf8(const char* text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        char32_t c = *p;
        int extra = 0;
        char32_t minimum = 0;
        if (c < 0x80) {
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F, extra = 1, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, extra = 2, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07, extra = 3, minimum = 0x10000;
        } else {
            extra = -1;
        }
        int i = 1;
        for (; extra > 0 && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) break;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (extra < 0 || i <= extra || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            log("Device: the text is not valid UTF-8 after %zu bytes; the rest is left out",
                static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(text)));
            break;
        }
        out += c;
        p += extra + 1;
    }
    return out;
}

bool isCJK(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// One glyph placed on its line; x in 26.6 from the line's start.
struct PlacedGlyph {
    FT_Face face;
    FT_UInt index;
    FT_Pos x;
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    FT_Pos width = 0;  // 26.6, without trailing spaces
};

// The faces opened so far, by file and index, and which face draws a letter the first choice lacks.
// Shared by every call under one lock: the renderer may be called from any thread.
class FontLibrary {
public:
    static FontLibrary& shared() {
        static FontLibrary library;
        return library;
    }

    std::mutex mutex;

    bool ready() const { return _library && _config; }

    // The face of the named family, or null when the device has no such font.
    FT_Face faceNamed(const std::string& family) { return faceFor(family.c_str(), true); }
    // Whatever the font configuration gives the system family.
    FT_Face systemFace() { return faceFor(kSystemFamily, false); }

    // A face that has the letter, or null when none does.
    FT_Face fallbackFor(char32_t c) {
        auto found = _fallbacks.find(c);
        if (found != _fallbacks.end()) return found->second;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kSystemFamily));
        FcCharSet* charset = FcCharSetCreate();
        FcCharSetAddChar(charset, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        FcCharSetDestroy(charset);
        FT_Face face = match(pattern, nullptr);
        FcPatternDestroy(pattern);
        if (face && !FT_Get_Char_Index(face, c)) face = nullptr;
        _fallbacks[c] = face;
        return face;
    }

private:
    FT_Face faceFor(const char* family, bool exactly) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FT_Face face = match(pattern, exactly ? family : nullptr);
        FcPatternDestroy(pattern);
        return face;
    }

    FontLibrary() {
        if (FT_Init_FreeType(&_library)) _library = nullptr;
        _config = FcInitLoadConfigAndFonts();
        if (!ready()) log("Device: no font library; system-font text cannot be drawn");
    }
    ~FontLibrary() {
        for (auto& entry : _faces) FT_Done_Face(entry.second);
        if (_library) FT_Done_FreeType(_library);
        if (_config) FcConfigDestroy(_config);
    }

    // The best match for the pattern; with requiredFamily, only a font of that family (any case).
    FT_Face match(FcPattern* pattern, const char* requiredFamily) {
        FcConfigSubstitute(_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(_config, pattern, &result);
        if (!font) return nullptr;
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        bool familyMatches = requiredFamily == nullptr;
        FcChar8* family = nullptr;
        for (int i = 0; !familyMatches && FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch;
             ++i) {
            familyMatches = FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(requiredFamily)) == 0;
        }
        if (familyMatches && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            face = open(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(font);
        return face;
    }

    FT_Face open(const std::string& file, int index) {
        const std::string key = file + "#" + std::to_string(index);
        auto found = _faces.find(key);
        if (found != _faces.end()) return found->second;
        FT_Face face = nullptr;
        if (FT_New_Face(_library, file.c_str(), index, &face)) {
            log("Device: cannot open the font \"%s\"", file.c_str());
            face = nullptr;
        } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        _faces[key] = face;
        return face;
    }

    FT_Library _library = nullptr;
    FcConfig* _config = nullptr;
    std::map<std::string, FT_Face> _faces;
    std::map<char32_t, FT_Face> _fallbacks;
};

// The font name without folders and extension.
std::string bareFontName(const std::string& name) {
    std::string bare =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    const size_t dot = bare.find_last_of('.');
    if (dot != std::string::npos && dot > 0) bare.erase(dot);
    return bare;
}

// Text set in one pixel size: letters, their faces and advances, broken into lines.
class TextLayout {
public:
    TextLayout(FontLibrary& fonts, FT_Face primary, int pixelSize)
        : _fonts(fonts), _primary(primary), _pixelSize(pixelSize) {}

    bool setSize(FT_Face face) {
        if (face->size && face->size->metrics.y_ppem == _pixelSize) return true;
        return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(_pixelSize) * 64, 72, 72) == 0;
    }

    bool start() {
        if (!setSize(_primary)) return false;
        _ascender = (_primary->size->metrics.ascender + 63) >> 6;
        _lineHeight = (_primary->size->metrics.height + 63) >> 6;
        return _lineHeight > 0;
    }

    // Words wrap at maxWidth pixels; every space and every CJK letter is a word of its own, and a word
    // longer than a line breaks between letters.
    void layOut(const std::u32string& text, unsigned maxWidth) {
        const FT_Pos limit = static_cast<FT_Pos>(maxWidth) * 64;
        _lines.assign(1, Line());
        _pen = 0;
        _lineWrapped = false;
        auto breaksWords = [](char32_t c) { return isSpace(c) || isCJK(c) || c == '\n' || c == '\r'; };
        size_t i = 0;
        while (i < text.size()) {
            const char32_t c = text[i];
            if (c == '\n' || c == '\r') {
                i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
                startLine(false);
                continue;
            }
            size_t end = i + 1;
            if (!breaksWords(c)) {
                while (end < text.size() && !breaksWords(text[end])) ++end;
            }
            std::vector<FT_Pos> advances;
            std::vector<PlacedGlyph> word;
            FT_Pos wordWidth = 0;
            for (size_t k = i; k < end; ++k) {
                FT_Pos advance = 0;
                word.push_back(shape(text[k], advance));
                advances.push_back(advance);
                wordWidth += advance;
            }
            if (isSpace(c)) {
                placeSpace(word.front(), advances.front());
            } else {
                placeWord(word, advances, wordWidth, limit);
            }
            i = end;
        }
    }

    FT_Pos maxLineWidth() const {
        FT_Pos widest = 0;
        for (const Line& line : _lines) widest = std::max(widest, line.width);
        return widest;
    }
    int lineHeight() const { return static_cast<int>(_lineHeight); }
    int ascender() const { return static_cast<int>(_ascender); }
    const std::vector<Line>& lines() const { return _lines; }

private:
    // The letter's face and glyph; its advance in 26.6.
    PlacedGlyph shape(char32_t c, FT_Pos& advance) {
        FT_Face face = _primary;
        FT_UInt index = FT_Get_Char_Index(_primary, c);
        if (!index) {
            FT_Face fallback = _fonts.fallbackFor(c);
            if (fallback && setSize(fallback)) {
                face = fallback;
                index = FT_Get_Char_Index(fallback, c);
            }
        }
        advance = 0;
        if (setSize(face) && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            advance = face->glyph->advance.x;
        }
        return PlacedGlyph{face, index, 0};
    }

    // A space never starts a wrapped line and never counts towards a line's width.
    void placeSpace(PlacedGlyph glyph, FT_Pos advance) {
        if (_lineWrapped && _lines.back().glyphs.empty()) return;
        glyph.x = _pen;
        _lines.back().glyphs.push_back(glyph);
        _pen += advance;
    }

    void placeWord(const std::vector<PlacedGlyph>& word, const std::vector<FT_Pos>& advances,
                   FT_Pos wordWidth, FT_Pos limit) {
        if (_lines.back().width > 0 && _pen + wordWidth > limit) startLine(true);
        for (size_t k = 0; k < word.size(); ++k) {
            if (_lines.back().width > 0 && _pen + advances[k] > limit) startLine(true);
            PlacedGlyph glyph = word[k];
            glyph.x = _pen;
            _lines.back().glyphs.push_back(glyph);
            _pen += advances[k];
            _lines.back().width = _pen;
        }
    }

    void startLine(bool wrapped) {
        _lines.emplace_back();
        _lineWrapped = wrapped;
        _pen = 0;
    }

    FontLibrary& _fonts;
    FT_Face _primary;
    int _pixelSize;
    FT_Pos _ascender = 0;
    FT_Pos _lineHeight = 0;
    std::vector<Line> _lines;
    FT_Pos _pen = 0;
    bool _lineWrapped = false;
};

struct Paint {
    uint8_t r, g, b, a;
};

// Source-over of a coverage bitmap in one colour onto premultiplied RGBA rows.
void composite(unsigned char* canvas, int width, int height, const FT_Bitmap& bitmap, int left, int top,
               Paint paint) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= height) continue;
        const unsigned char* coverage = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            if (x < 0 || x >= width || coverage[column] == 0) continue;
            const unsigned alpha = (paint.a * coverage[column] + 127) / 255;
            unsigned char* pixel = canvas + (static_cast<size_t>(y) * width + x) * 4;
            const unsigned keep = 255 - alpha;
            pixel[0] =
                static_cast<unsigned char>((paint.r * alpha + 127) / 255 + (pixel[0] * keep + 127) / 255);
            pixel[1] =
                static_cast<unsigned char>((paint.g * alpha + 127) / 255 + (pixel[1] * keep + 127) / 255);
            pixel[2] =
                static_cast<unsigned char>((paint.b * alpha + 127) / 255 + (pixel[2] * keep + 127) / 255);
            pixel[3] = static_cast<unsigned char>(alpha + (pixel[3] * keep + 127) / 255);
        }
    }
}

// Draws every glyph of the layout, stroked (stroker set) or filled, into the canvas with the text block's
// top-left corner at (0, top); each line placed by the horizontal alignment code.
void drawPass(const TextLayout& layout, FT_Stroker stroker, unsigned char* canvas, int width, int height,
              int top, int horizontal, Paint paint) {
    int lineTop = top;
    for (const Line& line : layout.lines()) {
        FT_Pos lineX = 0;
        const FT_Pos room = static_cast<FT_Pos>(width) * 64 - line.width;
        if (horizontal == 2) lineX = room;
        if (horizontal == 3) lineX = room / 2;
        const int baseline = lineTop + layout.ascender();
        for (const PlacedGlyph& placed : line.glyphs) {
            if (FT_Load_Glyph(placed.face, placed.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP)) continue;
            FT_Glyph glyph;
            if (FT_Get_Glyph(placed.face->glyph, &glyph)) continue;
            if (stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_Stroke(&glyph, stroker, 1)) {
                FT_Done_Glyph(glyph);
                continue;
            }
            const FT_Pos x = lineX + placed.x;
            FT_Vector origin{x & 63, 0};
            if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
                auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                composite(canvas, width, height, bitmapGlyph->bitmap,
                          static_cast<int>(x >> 6) + bitmapGlyph->left, baseline - bitmapGlyph->top, paint);
            }
            FT_Done_Glyph(glyph);
        }
        lineTop += layout.lineHeight();
    }
}

}  // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    Data result;
    if (!text) return result;

    FontLibrary& fonts = FontLibrary::shared();
    std::lock_guard<std::mutex> lock(fonts.mutex);
    if (!fonts.ready() || textDefinition._fontSize <= 0) return result;

    const auto boxWidth = static_cast<unsigned>(std::max(0.0f, textDefinition._dimensions.width));
    const auto boxHeight = static_cast<unsigned>(std::max(0.0f, textDefinition._dimensions.height));

    FT_Face face = fonts.faceNamed(bareFontName(textDefinition._fontName));
    if (!face) face = fonts.systemFace();
    if (!face) {
        log("Device: no font for \"%s\"", textDefinition._fontName.c_str());
        return result;
    }

    TextLayout layout(fonts, face, textDefinition._fontSize);
    if (!layout.start()) return result;
    layout.layOut(decodeUtf8(text), boxWidth ? boxWidth : kUnbounded);
    const unsigned measuredWidth = static_cast<unsigned>((layout.maxLineWidth() + 63) >> 6);
    const unsigned measuredHeight = static_cast<unsigned>(layout.lines().size() * layout.lineHeight());

    const int alignCode = static_cast<int>(align);
    const int horizontal = alignCode & 0x0F;
    const int vertical = (alignCode >> 4) & 0x0F;
    int startY = 0;
    if (boxHeight > measuredHeight) {
        const unsigned spare = boxHeight - measuredHeight;
        startY = static_cast<int>(vertical == 1 ? 0 : vertical == 3 ? spare / 2 : spare);
    }

    unsigned canvasWidth = boxWidth && boxWidth > measuredWidth ? boxWidth : measuredWidth;
    unsigned canvasHeight = boxHeight && boxHeight > measuredHeight ? boxHeight : measuredHeight;
    const bool stroked = textDefinition._stroke._strokeEnabled;
    const float strokeSize = stroked ? std::max(0.0f, textDefinition._stroke._strokeSize) : 0.0f;
    const unsigned margin = stroked ? static_cast<unsigned>(std::ceil(strokeSize)) : 0;
    canvasWidth += 2 * margin;
    canvasHeight += 2 * margin;
    if (canvasWidth == 0 || canvasHeight == 0 || canvasWidth > kMaxCanvasSide ||
        canvasHeight > kMaxCanvasSide) {
        log("Device: no %u x %u canvas for text", canvasWidth, canvasHeight);
        return result;
    }

    const int w = static_cast<int>(canvasWidth);
    const int h = static_cast<int>(canvasHeight);
    const size_t size = static_cast<size_t>(w) * h * 4;
    auto* canvas = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!canvas) return result;
    // The text block starts the margin down but not across: the stroke's room lies below and to the right.
    const int top = static_cast<int>(margin) + startY;

    if (stroked && strokeSize > 0) {
        FT_Stroker stroker;
        if (FT_Stroker_New(face->glyph->library, &stroker) == 0) {
            // The stroke is centred on the outline: half its width lies outside the letter.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeSize * 32), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            const auto& color = textDefinition._stroke._strokeColor;
            drawPass(layout, stroker, canvas, w, h, top, horizontal,
                     {color.r, color.g, color.b, textDefinition._stroke._strokeAlpha});
            FT_Stroker_Done(stroker);
        }
    }
    const auto& fill = textDefinition._fontFillColor;
    drawPass(layout, nullptr, canvas, w, h, top, horizontal,
             {fill.r, fill.g, fill.b, textDefinition._fontAlpha});

    result.adoptBytes(canvas, static_cast<ssize_t>(size));
    width = w;
    height = h;
    hasPremultipliedAlpha = true;
    return result;
}

}  // namespace fern
