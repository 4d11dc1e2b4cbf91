// Outline fonts as labels open them (plain TrueType and the engine's own glyph format): any file gives no
// font, or a font whose glyphs come out as bitmaps that fit an atlas page (or as none) at a few sizes,
// plain, outlined and as distance fields, and that copy into a page without leaving it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"

namespace {

struct Setup {
    float size;
    bool distanceField;
    int outline;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fern_fuzz::scratchFile("font.ttf");
    fern_fuzz::writeFile(path, data, size);
    static std::vector<unsigned char> page(fern::FontAtlas::PageWidth * fern::FontAtlas::PageHeight * 2);

    for (const Setup& setup : {Setup{16, false, 0}, Setup{96, false, 1}, Setup{12, true, 0}}) {
        fern::FontFreeType* font = fern::FontFreeType::create(
            path, setup.size, fern::GlyphCollection::DYNAMIC, nullptr, setup.distanceField, setup.outline);
        if (!font) return 0;
        const long grow = setup.distanceField ? 2 * fern::FontFreeType::DistanceFieldSpread : 0;
        for (char32_t code : {U'A', U'B', U'I', U'g', U' ', U'\u4E00'}) {
            long width = -1;
            long height = -1;
            fern::Rect rect;
            int advance = 0;
            unsigned char* bitmap = font->getGlyphBitmap(code, width, height, rect, advance);
            fern_fuzz::check(width >= 0 && height >= 0, "a glyph has no negative size");
            if (!bitmap) continue;
            fern_fuzz::check(
                width + grow <= fern::FontAtlas::PageWidth && height + grow <= fern::FontAtlas::PageHeight,
                "a glyph fits an atlas page");
            font->renderCharAt(page.data(), 0, 0, bitmap, width, height);
            // Past the right and bottom edges only what fits is copied.
            if (!setup.distanceField) font->renderCharAt(page.data(), 500, 505, bitmap, width, height);
        }
        int letters = 0;
        std::unique_ptr<int[]> kerning = font->getHorizontalKerningForTextUTF16(u"AV", letters);
        font->release();
    }
    return 0;
}
