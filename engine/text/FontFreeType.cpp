/*
 * Opens outline fonts with FreeType and turns characters into grey bitmaps, two-channel bitmaps
 * with an outline, or distance fields in an atlas page. create loads the file and sizes the face;
 * createFontAtlas then makes the atlas that keeps the font alive. getGlyphBitmap returns pixels
 * for renderCharAt to copy, and they lie in buffers the next glyph reuses, so each bitmap has to
 * be placed before the next is asked for. The library and the file data are shared between fonts,
 * and after shutdownFreeType the surviving fonts have no face and yield no glyphs.
 */
#include "text/FontFreeType.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Director.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/StringUtils.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"
#include "text/DistanceField.h"
#include "text/FontAtlas.h"
#include "text/ftf/FTFDriver.h"
#include "text/ftf/FTFModule.h"

namespace fern {

FT_Library FontFreeType::s_library = nullptr;
bool FontFreeType::s_libraryOpen = false;
// The constructor enters each font and the destructor removes it, so shutdownFreeType can reach
// every open face and stroker.
std::unordered_set<FontFreeType*> FontFreeType::s_fonts;
// File bytes by font name, counted by the fonts using them. A face opened from memory reads the
// bytes in place, so an entry must outlive the faces opened on it.
std::unordered_map<std::string, FontDataRef> FontFreeType::fontDataCache;

namespace {

// The atlas page the glyphs are copied into: no glyph bitmap larger than a page can ever be used.
constexpr int kPageWidth = FontAtlas::PageWidth;
constexpr int kPageHeight = FontAtlas::PageHeight;

// Whole pixels the rasteriser covers between two 26.6 coordinates. In floating point, since a damaged
// outline's coordinates can lie as far apart as the type allows.
double pixelSpan(FT_Pos min, FT_Pos max) {
    // Rounds outward at both ends: from -10 to 130 the span is 3 - (-1) = 4 pixels.
    return std::ceil(static_cast<double>(max) / 64.0) - std::floor(static_cast<double>(min) / 64.0);
}

// The pixel size of the bitmap an outline renders to.
void outlineBitmapSize(const FT_Outline& outline, double& width, double& rows) {
    // An outline without points keeps the zero box and measures 0 x 0. The control box also takes
    // in curve control points, so the size may exceed the drawn shape.
    FT_BBox box{};
    if (outline.n_points > 0) FT_Outline_Get_CBox(&outline, &box);
    width = pixelSpan(box.xMin, box.xMax);
    rows = pixelSpan(box.yMin, box.yMax);
}

// 26.6 from a pixel or point value, when it fits.
bool toFixed26_6(double value, int& out) {
    // A pixel is 64 units: 24.5 becomes 1568.
    return toIntIfHeld(value * 64.0, out);
}

std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        // Two bytes reach up to 0x7FF, and the loops below stop at 0xFE: 0xE9 becomes 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

const std::string& printableGlyphs() {
    // Built on the first call and kept, so the pointer getGlyphCollectionText takes from it stays
    // valid.
    static const std::string text = [] {
        std::string s;
        for (char32_t c = 0x21; c <= 0x7E; ++c) s += encodeUtf8(c);
        return s + " ";
    }();
    return text;
}

const std::string& latin1Glyphs() {
    static const std::string text = [] {
        std::string s = "\"!";
        for (char32_t c = 0x23; c <= 0x7E; ++c) s += encodeUtf8(c);
        // The gap from 0x7F to 0xA0 holds control codes and the no-break space.
        for (char32_t c = 0xA1; c <= 0xFE; ++c) s += encodeUtf8(c);
        return s + " ";
    }();
    return text;
}

// Copies width x height pixels of bytesPerPixel into a page at (posX, posY), leaving out what falls
// outside it.
void copyIntoPage(unsigned char* dest, int posX, int posY, const unsigned char* source, long width,
                  long height, int bytesPerPixel) {
    // Clips the columns. A 10 pixel wide source at posX -3 copies its columns 3 to 9 to page
    // column 0 onwards; at posX 508 it copies only the first 4.
    const long firstX = std::max(0L, -long{posX});
    const long lastX = std::min(width, long{kPageWidth} - posX);
    if (firstX >= lastX) return;
    for (long row = std::max(0L, -long{posY}); row < height && posY + row < kPageHeight; ++row) {
        std::memcpy(dest + (posX + firstX + (posY + row) * kPageWidth) * bytesPerPixel,
                    source + (row * width + firstX) * bytesPerPixel, (lastX - firstX) * bytesPerPixel);
    }
}

}  // namespace

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    // The font starts with one reference, which createFontAtlas later gives up in favour of the
    // atlas. On failure the release below runs the destructor, which also gives back the file
    // data.
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs) font->_customGlyphs = customGlyphs;
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled) {
    s_fonts.insert(this);
    if (outline <= 0) return;
    // Set even when the stroker cannot be made; getGlyphBitmapWithOutline then fails, and with it
    // every glyph of this font.
    _outlineSize = outline * Director::getInstance()->getContentScaleFactor();
    FT_Library library = getLibrary();
    int radius;
    if (!library || !outlineRadius(outline, radius) || FT_Stroker_New(library, &_stroker)) {
        _stroker = nullptr;
        return;
    }
    FT_Stroker_Set(_stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
}

bool FontFreeType::outlineRadius(int outline, int& radius) {
    // An outline of 2 at a scale of 2 is 4 pixels, or 256 in the 26.6 units the stroker takes.
    return toFixed26_6(double{Director::getInstance()->getContentScaleFactor()} * outline, radius);
}

FontFreeType::~FontFreeType() {
    // The face goes first, because it still reads the file bytes that may be erased below.
    closeFace();
    s_fonts.erase(this);
    if (_holdsFontData) {
        auto it = fontDataCache.find(_fontName);
        if (it != fontDataCache.end() && --it->second.referenceCount == 0) fontDataCache.erase(it);
    }
}

FT_Library FontFreeType::getLibrary() {
    // Opened on first use, and opened again by the first use after a shutdown.
    if (!s_libraryOpen) {
        if (FT_Init_FreeType(&s_library)) return nullptr;
        // A failure here is only logged, and the library stays in use.
        if (FT_Error error = ftf_add_module(s_library)) {
            log("FontFreeType: the engine's glyph format is unavailable (FreeType error %d)", error);
        }
        s_libraryOpen = true;
    }
    return s_library;
}

void FontFreeType::shutdownFreeType() {
    if (!s_libraryOpen) return;
    // Fonts may outlive the library (a surviving atlas holds one); what they hold of it goes first.
    for (FontFreeType* font : s_fonts) font->closeFace();
    // FreeType destroys any face still open here, so a font that kept its pointer would free it a
    // second time in its destructor.
    FT_Done_FreeType(s_library);
    s_library = nullptr;
    s_libraryOpen = false;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::FREETYPE, &FontFreeType::shutdownFreeType);
}  // namespace

void FontFreeType::closeFace() {
    if (_stroker) FT_Stroker_Done(_stroker);
    if (_face) FT_Done_Face(_face);
    // Cleared so that the destructor frees nothing twice after a shutdown, and so that the other
    // methods can tell that the face is gone.
    _stroker = nullptr;
    _face = nullptr;
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize) {
    _kerningPairs.fill(KerningPair());
    _fontName = fontName;
    // Fonts of one file share its bytes whatever their size. The count is taken even when the file
    // cannot be read, and _holdsFontData tells the destructor to give it back.
    auto it = fontDataCache.find(fontName);
    if (it != fontDataCache.end()) {
        ++it->second.referenceCount;
    } else {
        it = fontDataCache.emplace(fontName, FontDataRef{}).first;
        it->second.referenceCount = 1;
        it->second.data = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    _holdsFontData = true;
    // References to elements of an unordered_map survive later insertions, so the bytes stay put
    // for the face while other fonts are loaded.
    const Data& data = it->second.data;
    if (data.isNull()) {
        log("FontFreeType: cannot read the font file \"%s\"", fontName.c_str());
        return false;
    }

    FT_Library library = getLibrary();
    if (!library) return false;
    FT_Face face;
    if (FT_Error error = FT_New_Memory_Face(library, data.getBytes(), data.getSize(), 0, &face)) {
        log("FontFreeType: FreeType cannot open \"%s\" (error %d)", fontName.c_str(), error);
        return false;
    }
    // The face belongs to this function until _face is set at the end, so each failure from here
    // on has to close it.
    auto fail = [&](const char* what, FT_Error error) {
        log("FontFreeType: \"%s\": %s (FreeType error %d)", fontName.c_str(), what, error);
        FT_Done_Face(face);
        return false;
    };
    if (FT_Error error = ftf_attach_face(library, face)) return fail("damaged glyph format header", error);

    // Without a Unicode map the first one with a stated encoding is used, and characters must then
    // be asked for by the codes of that encoding.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
        FT_CharMap* end = face->charmaps + face->num_charmaps;
        FT_CharMap* found = std::find_if(face->charmaps, end,
                                         [](FT_CharMap map) { return map->encoding != FT_ENCODING_NONE; });
        if (found == end) return fail("no usable character map", 0);
        _encoding = (*found)->encoding;
        if (FT_Error error = FT_Select_Charmap(face, _encoding)) return fail("character map refused", error);
    }

    int size;
    // At 72 dots per inch a point is a pixel, so size 24 at a scale of 2 goes in as 48 * 64 =
    // 3072.
    if (!toFixed26_6(double{fontSize} * Director::getInstance()->getContentScaleFactor(), size)) {
        return fail("font size out of range", 0);
    }
    if (FT_Error error = FT_Set_Char_Size(face, size, size, 72, 72)) return fail("size refused", error);

    // Set last, so a non-null _face means that its character map and size are in place.
    _face = face;
    _lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    return true;
}

int FontFreeType::getFontAscender() const {
    if (!_face) return 0;
    return static_cast<int>(_face->size->metrics.ascender >> 6);
}

const char* FontFreeType::getGlyphCollectionText() const {
    switch (_usedGlyphs) {
        case GlyphCollection::PRINTABLE:
            return printableGlyphs().c_str();
        case GlyphCollection::LATIN1:
            return latin1Glyphs().c_str();
        case GlyphCollection::CUSTOM:
            return _customGlyphs.c_str();
        // With no text, createFontAtlas prepares no letters ahead.
        default:
            return nullptr;
    }
}

FontAtlas* FontFreeType::createFontAtlas() {
    // Later calls return the same atlas without adding a reference.
    if (!_fontAtlas) {
        _fontAtlas = new FontAtlas(*this);
        if (const char* glyphs = getGlyphCollectionText()) {
            std::u16string utf16;
            if (utf8ToUtf16(glyphs, utf16)) _fontAtlas->prepareLetterDefinitions(utf16);
        }
        // Gives up the creation reference now that the atlas has retained the font, which then
        // lives as long as its atlas. Before the atlas was made, this release would have destroyed
        // the font.
        release();
    }
    return _fontAtlas;
}

int FontFreeType::getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const {
    if (!_face) return 0;
    const FT_UInt first = FT_Get_Char_Index(_face, static_cast<FT_ULong>(firstChar));
    const FT_UInt second = FT_Get_Char_Index(_face, static_cast<FT_ULong>(secondChar));
    // Index 0 is the missing glyph, which takes no kerning.
    if (!first || !second) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_face, first, second, FT_KERNING_DEFAULT, &kerning)) return 0;
    // From 26.6 to whole pixels: -128 becomes -2.
    return static_cast<int>(kerning.x >> 6);
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                      int& outNumLetters) const {
    // Without a face outNumLetters keeps its old value, while an empty text sets it to 0; both
    // return null.
    if (!_face) return nullptr;
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    std::unique_ptr<int[]> kerning(new int[text.size()]());
    if (FT_HAS_KERNING(_face)) {
        // Entry i is the correction between unit i - 1 and unit i, and entry 0 stays 0.
        for (size_t i = 1; i < text.size(); ++i) kerning[i] = kerningForUnits(text[i - 1], text[i]);
    }
    return kerning;
}

int FontFreeType::kerningForUnits(char16_t first, char16_t second) const {
    // 'A' followed by 'V' packs to 0x00410056.
    const uint32_t units = static_cast<uint32_t>(first) << 16 | second;
    // This one pair looks like the mark of an empty slot, so the cache could return a kerning that
    // was never computed; it is asked for afresh each time.
    if (units == kUnusedPair) return getHorizontalKerningForChars(first, second);
    // Multiplicative hashing: the top bits mix both units, so neighbouring pairs land in different slots.
    KerningPair& slot = _kerningPairs[(units * 2654435761u) >> (32 - kKerningSlotBits)];
    // A slot holds one pair, and a different pair landing there replaces it. Cached values stay
    // right because the face keeps the size createFontObject gave it.
    if (slot.units != units) {
        slot.units = units;
        slot.kerning = getHorizontalKerningForChars(first, second);
    }
    return slot.kerning;
}

bool FontFreeType::fitsPage(uint64_t theChar, double width, double rows) const {
    // What goes into the page is the distance field when those are on: larger on every side.
    const double grow = _distanceFieldEnabled ? 2 * DistanceFieldSpread : 0;
    // Without a distance field a width of 512 passes and 513 does not. The sizes are doubles, so
    // the huge box of a damaged outline is compared without overflow.
    if (width + grow <= kPageWidth && rows + grow <= kPageHeight) return true;
    log("FontFreeType: \"%s\": glyph U+%04llX would be %.0f x %.0f px, more than an atlas page holds; it is "
        "left out",
        _fontName.c_str(), static_cast<unsigned long long>(theChar), width + grow, rows + grow);
    return false;
}

bool FontFreeType::loadGlyphImage(uint64_t theChar, FT_Int32 loadFlags, GlyphImage& image) {
    if (!_face) return false;
    // Loaded first and rendered only once its size is known: a few bytes of font can describe a glyph
    // whose bitmap takes gigabytes.
    loadFlags &= ~FT_LOAD_RENDER;
    // A face without attached data is left to FreeType, and the pixels then point into its glyph
    // slot, where the next load replaces them.
    if (!ftf_face_data(_face)) {
        if (FT_Load_Char(_face, static_cast<FT_ULong>(theChar), loadFlags)) return false;
        const FT_GlyphSlot slot = _face->glyph;
        // Only an outline has to be measured before rendering; an embedded bitmap already has its
        // size and is checked below.
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            double width, rows;
            outlineBitmapSize(slot->outline, width, rows);
            if (!fitsPage(theChar, width, rows)) return false;
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
            return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Embedded bitmaps come as the font states them, and the renderer rounds the box its own way.
        if (!fitsPage(theChar, bitmap.width, bitmap.rows)) return false;
        image.metrics = slot->metrics;
        image.width = bitmap.width;
        image.rows = bitmap.rows;
        image.pixels = bitmap.buffer;
        // Bitmaps embedded in the font may come one bit per pixel or in colour; the atlas takes grey.
        if (bitmap.width > 0 && bitmap.rows > 0 &&
            (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch != static_cast<int>(bitmap.width))) {
            // The pitch matters because later copies take rows to be exactly width bytes apart: a
            // grey bitmap 10 wide with a pitch of 12 is refused. An empty bitmap passes, so a
            // space keeps its advance.
            log("FontFreeType: \"%s\" gives glyph U+%04llX as a bitmap of a kind the atlas cannot take",
                _fontName.c_str(), static_cast<unsigned long long>(theChar));
            return false;
        }
        return true;
    }

    // The engine's own format: FreeType cannot load these glyphs, so build the outline and render it here.
    FT_Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(_face, static_cast<FT_ULong>(theChar));
    // From here on the glyph is owned by this function, and each way out has to free it.
    if (ftf_load_glyph(_face, index, loadFlags, &glyph, &image.metrics)) return false;
    double width, rows;
    outlineBitmapSize(reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, width, rows);
    // The final 1 makes FreeType free the outline glyph once the bitmap glyph has replaced it. If
    // the conversion fails, glyph still holds the outline, so the one FT_Done_Glyph fits both
    // cases.
    if (!fitsPage(theChar, width, rows) || FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap;
    if (!fitsPage(theChar, bitmap.width, bitmap.rows)) {
        FT_Done_Glyph(glyph);
        return false;
    }
    image.width = bitmap.width;
    image.rows = bitmap.rows;
    _glyphPixels.clear();
    // A glyph with no area (a line along one axis) has no pixels and no buffer to copy from.
    if (image.width > 0 && image.rows > 0 && bitmap.buffer) {
        // Copied out because the glyph is freed before the return, and packed to width bytes a
        // row.
        _glyphPixels.resize(static_cast<size_t>(image.width) * image.rows);
        for (long row = 0; row < image.rows; ++row) {
            std::memcpy(_glyphPixels.data() + row * image.width, bitmap.buffer + row * bitmap.pitch,
                        image.width);
        }
    }
    image.pixels = _glyphPixels.empty() ? nullptr : _glyphPixels.data();
    FT_Done_Glyph(glyph);
    return true;
}

unsigned char* FontFreeType::getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance) {
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // A distance field is drawn at many scales, so its shape is taken without being fitted to the
    // pixel grid of one size.
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    GlyphImage image;
    if (loadGlyphImage(theChar, flags, image)) {
        const FT_Glyph_Metrics& m = image.metrics;
        outRect.origin.x = static_cast<float>(m.horiBearingX >> 6);
        // FreeType measures the bearing upwards from the baseline and the rect runs downwards: a
        // top 20 pixels above the baseline gives -20.
        outRect.origin.y = static_cast<float>(-(m.horiBearingY >> 6));
        outRect.size.width = static_cast<float>(m.width >> 6);
        outRect.size.height = static_cast<float>(m.height >> 6);
        xAdvance = static_cast<int>(m.horiAdvance >> 6);
        outWidth = image.width;
        outHeight = image.rows;
        // A glyph without pixels can return null here too, but with its advance set; a failed one
        // reaches the zeros below.
        if (_outlineSize <= 0) return const_cast<unsigned char*>(image.pixels);
        // Loading the outline replaces FreeType's copy of the fill.
        if (image.pixels != _glyphPixels.data()) {
            _glyphPixels.assign(image.pixels, image.pixels + image.width * image.rows);
        }
        // Reads the fill from _glyphPixels and replaces size and rect, while the advance stays
        // that of the fill.
        if (unsigned char* blend = blendWithOutline(theChar, outWidth, outHeight, outRect)) return blend;
    }
    outRect.size = Size::ZERO;
    outWidth = 0;
    outHeight = 0;
    xAdvance = 0;
    return nullptr;
}

unsigned char* FontFreeType::blendWithOutline(uint64_t theChar, long& outWidth, long& outHeight,
                                              Rect& outRect) {
    const long fillWidth = outWidth;
    const long fillRows = outHeight;
    FT_BBox bbox;
    std::unique_ptr<unsigned char[]> outline = getGlyphBitmapWithOutline(theChar, bbox);
    if (!outline) return nullptr;

    // Both boxes are compared with y pointing up from the baseline. A fill of 10 x 20 pixels with
    // its origin at (1, -20) spans x 1 to 11 and y 0 to 20.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = static_cast<long>(outRect.origin.x + fillWidth);
    const long glyphMinY = static_cast<long>(-fillRows - outRect.origin.y);
    const long glyphMaxY = static_cast<long>(-outRect.origin.y);
    const long outlineMinX = bbox.xMin >> 6;
    const long outlineMaxX = bbox.xMax >> 6;
    const long outlineMinY = bbox.yMin >> 6;
    const long outlineMaxY = bbox.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineRows = outlineMaxY - outlineMinY;

    // The result covers both boxes. If the outline spans x -1 to 13 and y -2 to 22, that fill
    // needs 14 x 24 pixels.
    const long minX = std::min(glyphMinX, outlineMinX);
    const long maxY = std::max(glyphMaxY, outlineMaxY);
    const long width = std::max(glyphMaxX, outlineMaxX) - minX;
    const long rows = maxY - std::min(glyphMinY, outlineMinY);
    if (!fitsPage(theChar, width, rows)) return nullptr;
    // Never empty: a glyph without pixels (a space) still succeeds.
    _blendPixels.assign(std::max<size_t>(1, static_cast<size_t>(width) * rows * 2), 0);

    // Outline coverage in the even bytes, fill coverage in the odd ones.
    auto place = [&](const unsigned char* source, long sourceWidth, long sourceRows, long x0, long y0,
                     int channel) {
        for (long y = 0; y < sourceRows; ++y) {
            for (long x = 0; x < sourceWidth; ++x) {
                const long bx = x0 + x;
                const long by = y0 + y;
                if (bx < 0 || bx >= width || by < 0 || by >= rows) continue;
                _blendPixels[(by * width + bx) * 2 + channel] = source[y * sourceWidth + x];
            }
        }
    };
    // Buffer rows run down from maxY, so each part starts at maxY minus its own top: in the
    // example the outline lands at (0, 0) and the fill at (2, 2).
    place(outline.get(), outlineWidth, outlineRows, outlineMinX - minX, maxY - outlineMaxY, 0);
    place(_glyphPixels.data(), fillWidth, fillRows, glyphMinX - minX, maxY - glyphMaxY, 1);

    outRect.origin.x = static_cast<float>(minX);
    // Adding the outline's size cancels the height the stroke put on top: -22 + 2 = -20, the
    // fill's own origin. The left edge keeps the stroke's growth, here -1.
    outRect.origin.y = static_cast<float>(-maxY) + _outlineSize;
    outRect.size.width = static_cast<float>(width);
    outRect.size.height = static_cast<float>(rows);
    // Counted in pixels, though each takes two bytes; renderCharAt allows for that when the font
    // has an outline.
    outWidth = width;
    outHeight = rows;
    return _blendPixels.data();
}

// The caller must have an open face and has to free the glyph returned. Embedded bitmaps are
// passed over because the stroker needs an outline, and a character without one gives null.
FT_Glyph FontFreeType::loadOutlineGlyph(uint64_t theChar) {
    FT_Glyph glyph = nullptr;
    if (ftf_face_data(_face)) {
        FT_Glyph_Metrics metrics;
        const FT_UInt index = FT_Get_Char_Index(_face, static_cast<FT_ULong>(theChar));
        if (ftf_load_glyph(_face, index, FT_LOAD_NO_BITMAP, &glyph, &metrics)) return nullptr;
        return glyph;
    }
    if (FT_Load_Char(_face, static_cast<FT_ULong>(theChar), FT_LOAD_NO_BITMAP)) return nullptr;
    if (_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    // This copy is independent of the glyph slot, so the stroker is free to replace it.
    if (FT_Get_Glyph(_face->glyph, &glyph)) return nullptr;
    return glyph;
}

std::unique_ptr<unsigned char[]> FontFreeType::getGlyphBitmapWithOutline(uint64_t theChar, FT_BBox& bbox) {
    if (!_face || !_stroker) return nullptr;
    FT_Glyph glyph = loadOutlineGlyph(theChar);
    if (!glyph) return nullptr;
    // The false picks the outer border, and the true frees the plain glyph once the stroked one
    // has taken its place. On failure glyph still holds the plain one, which is freed here.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, false, true) || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // The box is rounded to whole pixels but still in 26.6, so the shifts below lose nothing.
    // blendWithOutline gets it as it is before the translation, to line the outline up with the
    // fill.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    // The stroke can make a glyph that fits a page one that does not.
    if (!fitsPage(theChar, pixelSpan(bbox.xMin, bbox.xMax), pixelSpan(bbox.yMin, bbox.yMax))) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    const long width = (bbox.xMax - bbox.xMin) >> 6;
    const long rows = (bbox.yMax - bbox.yMin) >> 6;
    // An empty outline (a space) still succeeds, with no pixels.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[std::max(1L, width * rows)]());
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned int>(rows);
    bitmap.width = static_cast<unsigned int>(width);
    // A positive pitch stores the top row first, the order in which blendWithOutline reads it.
    bitmap.pitch = static_cast<int>(width);
    bitmap.buffer = pixels.get();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    FT_Raster_Params params{};
    params.target = &bitmap;
    params.flags = FT_RASTER_FLAG_AA;
    // Moves the lower left corner of the box to (0, 0), since anything at negative coordinates
    // would miss the bitmap. A box starting at x -1 is shifted right by 64 units.
    FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
    // An empty box is not rendered, and the zeroed buffer is returned as it is.
    const FT_Error error = width > 0 && rows > 0 ? FT_Outline_Render(s_library, outline, &params) : 0;
    FT_Done_Glyph(glyph);
    if (error) return nullptr;
    return pixels;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap,
                                long bitmapWidth, long bitmapHeight) const {
    // A glyph without pixels arrives here as a null bitmap or a zero size and leaves the page
    // untouched.
    if (!dest || !bitmap || bitmapWidth <= 0 || bitmapHeight <= 0) return;
    // The field is built from one byte per pixel, which does not match the two-byte bitmaps of an
    // outlined font; FontAtlasCache asks for no distance field when there is an outline.
    if (_distanceFieldEnabled) {
        std::unique_ptr<unsigned char[]> field = buildDistanceField(bitmap, bitmapWidth, bitmapHeight);
        copyIntoPage(dest, posX, posY, field.get(), bitmapWidth + 2 * DistanceFieldSpread,
                     bitmapHeight + 2 * DistanceFieldSpread, 1);
    } else {
        copyIntoPage(dest, posX, posY, bitmap, bitmapWidth, bitmapHeight, _outlineSize > 0 ? 2 : 1);
    }
}

std::unique_ptr<unsigned char[]> FontFreeType::buildDistanceField(const unsigned char* bitmap, long width,
                                                                  long height) const {
    const int w = static_cast<int>(width) + 2 * DistanceFieldSpread;
    const int h = static_cast<int>(height) + 2 * DistanceFieldSpread;
    const size_t count = static_cast<size_t>(w) * h;
    std::vector<double> levels(count, 0.0);
    for (long j = 0; j < height; ++j) {
        for (long i = 0; i < width; ++i) {
            // Coverage goes from 0..255 to 0..1, and pixels the glyph does not reach stay at 0.
            levels[j * w + i + DistanceFieldSpread] = bitmap[j * width + i] / 255.0;
        }
    }
    std::vector<double> gx(count, 0.0), gy(count, 0.0), outside(count), inside(count);
    std::vector<int> distX(count), distY(count);

    computeEdgeGradient(levels.data(), w, h, gx.data(), gy.data());
    distanceTransformAA(levels.data(), gx.data(), gy.data(), w, h, distX.data(), distY.data(),
                        outside.data());
    // Negative distances count as 0, so they cannot push a pixel towards the other side of the
    // edge.
    for (double& d : outside) d = std::max(d, 0.0);

    // Inverting the coverage swaps shape and background, so the same transform now measures how
    // deep a pixel lies inside the shape.
    for (double& level : levels) level = 1.0 - level;
    // The second pass starts from zeroed gradients, as the first one did.
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    computeEdgeGradient(levels.data(), w, h, gx.data(), gy.data());
    distanceTransformAA(levels.data(), gx.data(), gy.data(), w, h, distX.data(), distY.data(), inside.data());
    for (double& d : inside) d = std::max(d, 0.0);

    std::unique_ptr<unsigned char[]> field(new unsigned char[count]);
    for (size_t k = 0; k < count; ++k) {
        // The edge is 128 and each pixel of distance is worth 16: 2 pixels outside gives 96, 2
        // inside gives 160. From 8 pixels outside the value is 0, and 8 inside would be 256, which
        // the clamp holds at 255 so that the cast does not overflow.
        const double value = 128.0 - 16.0 * (outside[k] - inside[k]);
        field[k] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return field;
}

}  // namespace fern
