#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "math/Geometry.h"
#include "text/Font.h"

namespace fern {

// Letters rendered into an atlas before any label asks for them.
enum class GlyphCollection {
    DYNAMIC = 0,
    PRINTABLE = 1,
    LATIN1 = 2,
    CUSTOM = 3,
};

// One font file's bytes, shared by every face opened over them.
struct FontDataRef {
    Data data;
    unsigned int referenceCount = 0;
};

// Outline fonts through FreeType: TrueType and OpenType files, and the engine's own glyph format.
// Glyphs come out as 8-bit coverage bitmaps, optionally with a stroked outline in a second channel or as
// a distance field.
class FontFreeType : public Font {
public:
    // Pixels added on each side of a glyph turned into a distance field.
    static const int DistanceFieldSpread = 3;

    // A font with a reference count of 1 that is not autoreleased (its atlas takes it over), or null when
    // the file cannot be read or FreeType cannot open it at that size. outline is in points.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Closes the shared FreeType library with every font's face and stroker; those fonts render nothing
    // from then on.
    static void shutdownFreeType();
    // The stroker's radius, in 26.6 pixels, for an outline of `outline` points at the content scale; false
    // when no int holds it, and no such outline can be drawn.
    static bool outlineRadius(int outline, int& radius);

    bool createFontObject(const std::string& fontName, float fontSize);

    // Made once: the atlas takes over the font's own reference, and later calls return the same atlas.
    FontAtlas* createFontAtlas() override;

    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getFontMaxHeight() const override { return _lineHeight; }
    // Pixels, rounded down; 0 when there is no pair or no kerning.
    int getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const;

    int getFontAscender() const;
    FT_Encoding getEncoding() const { return _encoding; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Pixels.
    float getOutlineSize() const { return _outlineSize; }
    // The UTF-8 letters of the collection the atlas pre-renders; null for none.
    const char* getGlyphCollectionText() const;

    // The glyph's coverage, one byte per pixel, or with an outline two (outline, then fill) over the box
    // that holds both. outRect is the glyph box in pixels relative to the pen and the baseline (y down).
    // The bytes stay valid until the next glyph is asked for. Null, with no size and no advance, when the
    // glyph cannot be rendered or its bitmap would not fit an atlas page (found out before rendering it).
    unsigned char* getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect,
                                  int& xAdvance);
    // The stroked outline's coverage over bbox (26.6, grid-fitted), or null.
    std::unique_ptr<unsigned char[]> getGlyphBitmapWithOutline(uint64_t theChar, FT_BBox& bbox);
    // Copies a bitmap from getGlyphBitmap into an atlas page at pixel (posX, posY), as a distance field
    // when those are on. Whatever falls outside the page is left out.
    void renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight) const;
    // A (width + 6) x (height + 6) field: the glyph centred across, the six extra rows below it.
    std::unique_ptr<unsigned char[]> buildDistanceField(const unsigned char* bitmap, long width,
                                                        long height) const;

protected:
    FontFreeType(bool distanceFieldEnabled = false, int outline = 0);
    ~FontFreeType() override;

private:
    struct GlyphImage {
        const unsigned char* pixels = nullptr;
        long width = 0;
        long rows = 0;
        FT_Glyph_Metrics metrics{};
    };

    static FT_Library getLibrary();
    // Releases the face and the stroker while their library is still open.
    void closeFace();
    // Whether a glyph bitmap of this size fits an atlas page, as the page receives it; logs the glyph that
    // does not.
    bool fitsPage(uint64_t theChar, double width, double rows) const;
    // The glyph rendered, unless its bitmap would not fit an atlas page.
    bool loadGlyphImage(uint64_t theChar, FT_Int32 loadFlags, GlyphImage& image);
    // The glyph as an outline glyph the caller owns, or null.
    FT_Glyph loadOutlineGlyph(uint64_t theChar);
    // Puts the fill held in _glyphPixels (outWidth x outHeight, placed by outRect) and the glyph's stroked
    // outline into one two-channel image over the box of both, and describes that box in the outs.
    unsigned char* blendWithOutline(uint64_t theChar, long& outWidth, long& outHeight, Rect& outRect);

    static FT_Library s_library;
    static bool s_libraryOpen;
    // Every font alive, so a shutdown can close their faces and strokers before the library goes.
    static std::unordered_set<FontFreeType*> s_fonts;
    static std::unordered_map<std::string, FontDataRef> fontDataCache;

    FontAtlas* _fontAtlas = nullptr;
    FT_Face _face = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _holdsFontData = false;
    bool _distanceFieldEnabled;
    float _outlineSize = 0;
    int _lineHeight = 0;
    GlyphCollection _usedGlyphs = GlyphCollection::LATIN1;
    std::string _customGlyphs;
    // The kerning of recently laid-out pairs of UTF-16 units, so a text laid out again each frame asks
    // FreeType only about pairs it has not seen; direct-mapped by the pair, bounded in size.
    struct KerningPair {
        // The two units, first in the high half; kUnusedPair while the slot is empty.
        uint32_t units = kUnusedPair;
        int kerning = 0;
    };
    static constexpr uint32_t kUnusedPair = 0xFFFFFFFFu;
    static constexpr int kKerningSlotBits = 9;
    static constexpr size_t kKerningPairSlots = size_t{1} << kKerningSlotBits;
    int kerningForUnits(char16_t first, char16_t second) const;
    mutable std::array<KerningPair, kKerningPairSlots> _kerningPairs;
    // Glyph pixels the font had to make itself, kept until the next glyph.
    std::vector<unsigned char> _glyphPixels;
    std::vector<unsigned char> _blendPixels;
};

}  // namespace fern
