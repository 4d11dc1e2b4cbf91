#include "host/views/GlyphImages.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "host/views/Font.h"
#include "host/views/FontFaces.h"

namespace {

// Colour glyphs are four bytes a pixel, and count so against the budget: distinct emoji, drawn until
// their images come to twice the budget, fill it to within one of them and go no further; up to then,
// what is kept counts every byte drawn.
TEST(GlyphImages, ColourGlyphsFillTheirBudgetByTheBytesTheyTake) {
    constexpr std::size_t kBudget = host::GlyphImages::kBudgetBytes;
    host::FontFaces fonts;
    host::GlyphImages images(fonts);
    host::FontFaces::Family& family = fonts.family(host::Font::systemFont(17));
    std::size_t drawn = 0, largest = 0;
    // What was kept when the images drawn last came to no more than the budget, and their bytes.
    std::size_t keptWithin = 0, drawnWithin = 0;
    for (UChar32 c = 0x1F300; c < 0x1FAFF && drawn < 2 * kBudget; ++c) {
        if (!u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) continue;
        const char16_t text[2] = {U16_LEAD(c), U16_TRAIL(c)};
        host::FontFaces::Face* face = fonts.faceFor(family, text, 0, 2, true);
        ASSERT_TRUE(face && face->colour) << std::hex << c;
        const FT_UInt index = FT_Get_Char_Index(face->ft, static_cast<FT_ULong>(c));
        if (index == 0) continue;
        const host::GlyphImages::Image& image = images.image(*face, index, 300, 0);
        ASSERT_TRUE(image.colour) << std::hex << c;
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.columns) * image.rows * 4);
        drawn += image.pixels.size();
        largest = std::max(largest, image.pixels.size());
        if (drawn <= kBudget) {
            keptWithin = images.bytes();
            drawnWithin = drawn;
        }
        ASSERT_LE(images.bytes(), kBudget) << "after " << drawn << " bytes drawn";
    }
    ASSERT_GE(drawn, 2 * kBudget) << "too few emoji";
    EXPECT_GE(keptWithin, drawnWithin);
    // Within one image and its record of the budget.
    EXPECT_GT(images.bytes(), kBudget - largest - 1024);
}

}  // namespace
