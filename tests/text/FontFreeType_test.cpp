/*
 * Exercises FontFreeType from opening a face, through kerning and glyph bitmaps, to copying glyphs
 * into a 512 by 512 atlas page. Expected values come from a face opened directly with FreeType,
 * from a plain font compared with an outlined one, or from small fonts the tests write themselves,
 * whose squares have known pixel sizes. Fonts share one FreeType library and, for the same file,
 * its bytes, so the order in which fonts are released and the library is shut down matters.
 * Refusals are checked through the log on stdout.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/StringUtils.h"
#include "support/FTFFontWriter.h"
#include "support/FreeTypeFace.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"
#include "text/FontFreeType.h"

using namespace fern;
using fern_test::FTFFont;
using fern_test::FTFGlyphRecords;
using fern_test::kDejaVuSans;
using fern_test::kDejaVuSansMono;

namespace {

struct Releaser {
    // Fonts are reference counted, so the smart pointer gives up its one reference and does not
    // delete.
    void operator()(Ref* r) const { r->release(); }
};
using FontPtr = std::unique_ptr<FontFreeType, Releaser>;

FontPtr create(const std::string& file, float size, bool distanceField = false, int outline = 0) {
    // The FontPtr takes over the reference that create returns, and a refused font becomes an
    // empty pointer that tests can check as a bool.
    return FontPtr(
        FontFreeType::create(file, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline));
}

std::vector<int> kerning(const FontFreeType& font, const std::u16string& text) {
    // Starts at a value no text length can have, so a call that fails to set the count is caught
    // by the check below.
    int count = -1;
    std::unique_ptr<int[]> k = font.getHorizontalKerningForTextUTF16(text, count);
    // A null array becomes an empty vector, which is how a test sees that a font gave no kerning
    // at all, as opposed to zeros.
    if (!k) return {};
    EXPECT_EQ(count, static_cast<int>(text.size()));
    return std::vector<int>(k.get(), k.get() + count);
}

struct Glyph {
    std::vector<unsigned char> bytes;
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    bool rendered = false;
};

// Pass 2 as bytesPerPixel for an outlined font, whose pixels hold an outline byte and a fill byte;
// with 1 only half of its bitmap would be copied.
Glyph glyph(FontFreeType& font, uint64_t code, int bytesPerPixel = 1) {
    Glyph g;
    unsigned char* bitmap = font.getGlyphBitmap(code, g.width, g.height, g.rect, g.advance);
    g.rendered = bitmap != nullptr;
    // The bytes are copied out so that a Glyph stays valid after the next call on the font.
    if (bitmap) g.bytes.assign(bitmap, bitmap + g.width * g.height * bytesPerPixel);
    return g;
}

// A square from 2 to 10 px across and 2 to 12 px up at 16 ppem in the engine's own format, and a space.
FTFFont squareFont() {
    FTFFont font;
    font.glyphs.push_back({"", 512});
    // Across, 64 units make one pixel: 128 to 640 gives columns 2 to 10, and the advance of 512
    // gives 8 px. The height is (704 - 64) / 64 = 10 px.
    font.glyphs.push_back(
        {FTFGlyphRecords().outline({}, {{128, 64, 1}, {640, 64, 1}, {640, 704, 1}, {128, 704, 0x81}}).bytes(),
         512});
    font.glyphs.push_back({"", 256});
    // The values are positions in glyphs, so they depend on the order of the push_back calls
    // above: 1 is the square and 2 the space.
    font.characters = {{'A', 1}, {' ', 2}};
    return font;
}

// Only one capture of stdout can be active at a time, so run must not call stdoutOf itself.
std::string stdoutOf(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// Adds every stride-th byte from offset on. For the two outlined pixels {9, 5, 7, 3}, stride 2
// with offset 0 gives the outline's 16 and with offset 1 the fill's 8.
long sum(const std::vector<unsigned char>& bytes, int stride, int offset) {
    long total = 0;
    for (size_t i = offset; i < bytes.size(); i += stride) total += bytes[i];
    return total;
}

class FontFreeTypeTest : public testing::Test {
protected:
    // The fonts a test holds in local pointers are released before this runs, so the library
    // closes last and each test opens a new one.
    void TearDown() override { FontFreeType::shutdownFreeType(); }
    fern_test::TemporaryFolder folder;
};

}  // namespace

TEST_F(FontFreeTypeTest, OpensAFaceAtTheSizeAsked) {
    FontPtr font = create(kDejaVuSans, 24);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getEncoding(), FT_ENCODING_UNICODE);
    EXPECT_EQ(font->getFontMaxHeight(), 28);
    EXPECT_EQ(font->getFontAscender(), 23);
    EXPECT_FALSE(font->isDistanceFieldEnabled());
    EXPECT_EQ(font->getOutlineSize(), 0);
    EXPECT_EQ(font->getReferenceCount(), 1u);
}

TEST_F(FontFreeTypeTest, FilesThatCannotBeOpenedGiveNoFont) {
    const std::string garbage = folder.write("garbage.ttf", "not a font at all");
    for (const std::string& file : {folder.file("missing.ttf"), garbage}) {
        std::string output = stdoutOf([&] { EXPECT_FALSE(create(file, 24)); });
        EXPECT_NE(output.find("FontFreeType"), std::string::npos) << output;
    }
    // The same file opens at 24, so here it is the size that fails, and the log has to say so.
    std::string output = stdoutOf([&] { EXPECT_FALSE(create(kDejaVuSans, 1e30f)); });
    EXPECT_NE(output.find("size"), std::string::npos) << output;
}

TEST_F(FontFreeTypeTest, KerningArraysCarryThePairAdjustments) {
    FontPtr sans = create(kDejaVuSans, 24);
    FontPtr mono = create(kDejaVuSansMono, 24);
    ASSERT_TRUE(sans && mono);
    // Entry i is the adjustment between unit i - 1 and unit i, so the first entry is 0 and the
    // pair's -1 stands at the V. With an x in front it moves to index 2.
    EXPECT_EQ(kerning(*sans, u"AV"), (std::vector<int>{0, -1}));
    EXPECT_EQ(sans->getHorizontalKerningForChars('A', 'V'), -1);
    EXPECT_EQ(kerning(*sans, u"xAV"), (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(kerning(*mono, u"AV"), (std::vector<int>{0, 0}));
    int count = -1;
    // Empty text gives no array but does set the count, from -1 to 0.
    EXPECT_EQ(sans->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    // A character the face lacks has no pair.
    EXPECT_EQ(sans->getHorizontalKerningForChars('A', 0xE000), 0);
}

// The font remembers the kerning of pairs it was asked about; texts with more pairs than it remembers, asked
// for again, still get FreeType's answer for every pair.
TEST_F(FontFreeTypeTest, KerningAskedAgainMatchesThePairsOverManyPairs) {
    FontPtr sans = create(kDejaVuSans, 24);
    ASSERT_TRUE(sans);
    std::u16string text = u"AVATAWAY LT To";
    // This adds 0x2B0 - 0x21 = 655 units, so with the 14 before and the 6 after, the text has 675
    // units and 674 neighbouring pairs.
    for (char16_t unit = u'!'; unit < 0x2B0; ++unit) text += unit;
    text += u"AV\uFFFF\uFFFFAV";
    int kerned = 0;
    // The first round asks for the pairs and the later two repeat them, so an answer that was
    // remembered wrongly, or confused with another pair's, differs from the single-pair query.
    for (int round = 0; round < 3; ++round) {
        const std::vector<int> k = kerning(*sans, text);
        ASSERT_EQ(k.size(), text.size());
        for (size_t i = 1; i < text.size(); ++i) {
            ASSERT_EQ(k[i], sans->getHorizontalKerningForChars(text[i - 1], text[i]))
                << "round " << round << " at " << i;
            kerned += k[i] != 0;
        }
    }
    // Guards against a pass in which both queries agree only because they answer 0 for everything.
    EXPECT_GT(kerned, 0);
}

TEST_F(FontFreeTypeTest, GlyphBitmapsAreFreeTypesOwnWithTheModulePresent) {
    FontPtr font = create(kDejaVuSans, 24);
    ASSERT_TRUE(font);
    fern_test::FreeTypeFace plain(fern_test::readFile(kDejaVuSans), false);
    // Character sizes are in 1/64 point, and at 72 dpi one point is one pixel, so this asks for 24
    // px, the size of the engine's font.
    ASSERT_EQ(FT_Set_Char_Size(plain.face(), 24 * 64, 24 * 64, 72, 72), 0);
    for (char16_t c : std::u16string(u"AgQ@é中")) {
        Glyph g = glyph(*font, c);
        // The bitmaps are compared byte for byte, so these load flags have to produce the same
        // hinting as the engine's own loading.
        ASSERT_EQ(FT_Load_Char(plain.face(), c, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
        const FT_GlyphSlot slot = plain.face()->glyph;
        const FT_Bitmap& b = slot->bitmap;
        ASSERT_TRUE(g.rendered) << int{c};
        EXPECT_EQ(g.width, static_cast<long>(b.width));
        EXPECT_EQ(g.height, static_cast<long>(b.rows));
        // FreeType's 8-bit rendering puts no padding between rows, so width * rows bytes are the
        // whole bitmap.
        EXPECT_EQ(g.bytes, std::vector<unsigned char>(b.buffer, b.buffer + b.width * b.rows)) << int{c};
        EXPECT_EQ(g.rect.origin.x, slot->metrics.horiBearingX >> 6);
        // Metrics are in 1/64 pixel and the shift drops the fraction. The rect's y grows
        // downwards, so a glyph whose top is above the baseline has a negative origin.
        EXPECT_EQ(g.rect.origin.y, -(slot->metrics.horiBearingY >> 6));
        EXPECT_EQ(g.rect.size.width, slot->metrics.width >> 6);
        EXPECT_EQ(g.rect.size.height, slot->metrics.height >> 6);
        EXPECT_EQ(g.advance, slot->metrics.horiAdvance >> 6);
    }
    // A space has no pixels but keeps its advance.
    Glyph space = glyph(*font, ' ');
    EXPECT_FALSE(space.rendered);
    EXPECT_GT(space.advance, 0);
}

TEST_F(FontFreeTypeTest, OutlinedGlyphsBlendOutlineAndFillOverTheirCommonBox) {
    FontPtr plain = create(kDejaVuSans, 24);
    FontPtr outlined = create(kDejaVuSans, 24, false, 2);
    ASSERT_TRUE(plain && outlined);
    EXPECT_EQ(outlined->getOutlineSize(), 2);
    Glyph fill = glyph(*plain, 'H');
    Glyph both = glyph(*outlined, 'H', 2);
    ASSERT_TRUE(both.rendered);
    // The stroke adds 2 px on each side, 4 in all; the tolerance of 1 allows for partly covered
    // edge pixels.
    EXPECT_NEAR(both.width, fill.width + 4, 1);
    EXPECT_NEAR(both.height, fill.height + 4, 1);
    EXPECT_EQ(both.rect.size.width, both.width);
    EXPECT_EQ(both.rect.size.height, both.height);
    // The box grows by the outline, and its top is moved back down by the outline size.
    EXPECT_EQ(both.rect.origin.x, fill.rect.origin.x - 2);
    // The two terms cancel: the box's top rises by 2 and is moved back by 2, so only the x origin
    // differs from the plain glyph's.
    EXPECT_EQ(both.rect.origin.y, fill.rect.origin.y - 2 + 2);
    // Outline coverage in even bytes, the fill's in odd ones: the fill is the plain glyph.
    EXPECT_EQ(sum(both.bytes, 2, 1), sum(fill.bytes, 1, 0));
    EXPECT_GT(sum(both.bytes, 2, 0), sum(both.bytes, 2, 1));

    FT_BBox box;
    std::unique_ptr<unsigned char[]> outline = outlined->getGlyphBitmapWithOutline('H', box);
    ASSERT_TRUE(outline);
    // The box is in 1/64 pixel, so its width is shifted down before it is compared with the
    // blended bitmap's.
    EXPECT_EQ(((box.xMax - box.xMin) >> 6), both.width);

    // A space still advances.
    Glyph space = glyph(*outlined, ' ', 2);
    // The plain font returns no bitmap for a space, while the outlined font does, so callers
    // cannot take a bitmap as a sign of visible pixels.
    EXPECT_TRUE(space.rendered);
    EXPECT_EQ(space.advance, glyph(*plain, ' ').advance);
}

TEST_F(FontFreeTypeTest, DistanceFieldsAddThreePixelsOnEverySideWithTheExtraRowsBelow) {
    const std::string file = folder.write("square.ttf", squareFont().build());
    FontPtr font = create(file, 16, true);
    ASSERT_TRUE(font);
    Glyph g = glyph(*font, 'A');
    ASSERT_TRUE(g.rendered);
    ASSERT_EQ(g.width, 8);
    ASSERT_EQ(g.height, 10);
    std::unique_ptr<unsigned char[]> field = font->buildDistanceField(g.bytes.data(), 8, 10);
    // The field is 8 + 2 * 3 = 14 columns wide and 10 + 2 * 3 = 16 rows high. The glyph starts at
    // column 3 but at row 0, so all six extra rows lie below it.
    const int w = 14;
    auto at = [&](int x, int y) { return int{field[y * w + x]}; };
    // Inside the square (columns 3..10, rows 0..9) the field is above 128, deeper means higher.
    EXPECT_GT(at(3, 0), 128);
    EXPECT_GT(at(6, 4), at(3, 4));
    // Outside it falls by 16 per pixel.
    EXPECT_LT(at(2, 4), 128);
    // Column 0 is two pixels further out than column 2, hence 2 * 16 = 32 lower; the rows below
    // the square are checked the same way.
    EXPECT_NEAR(at(0, 4), at(2, 4) - 32, 2);
    EXPECT_NEAR(at(6, 12), at(6, 10) - 32, 2);
    // The far corner is about 6 px from the square's corner.
    EXPECT_NEAR(at(0, 15), 128 - 16 * 6, 8);

    std::vector<unsigned char> page(512 * 512, 0);
    // The caller passes the glyph's own bitmap and size, not the field's; renderCharAt turns them
    // into a field and writes its 14 by 16 bytes.
    font->renderCharAt(page.data(), 100, 200, g.bytes.data(), g.width, g.height);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 14; ++x) EXPECT_EQ(page[(200 + y) * 512 + 100 + x], at(x, y)) << x << "," << y;
    }
    // The page was all zero, so equal totals mean that nothing was written outside the block
    // compared above.
    EXPECT_EQ(std::accumulate(page.begin(), page.end(), 0L),
              std::accumulate(field.get(), field.get() + 14 * 16, 0L));
}

TEST_F(FontFreeTypeTest, GlyphsCopyIntoThePageRowByRowAndNeverPastIt) {
    FontPtr plain = create(kDejaVuSans, 24);
    FontPtr outlined = create(kDejaVuSans, 24, false, 1);
    ASSERT_TRUE(plain && outlined);
    Glyph g = glyph(*plain, 'M');
    ASSERT_TRUE(g.rendered);
    std::vector<unsigned char> page(512 * 512, 0);
    plain->renderCharAt(page.data(), 7, 9, g.bytes.data(), g.width, g.height);
    for (long y = 0; y < g.height; ++y) {
        ASSERT_EQ(0, std::memcmp(&page[(9 + y) * 512 + 7], &g.bytes[y * g.width], g.width)) << y;
    }
    // With the rows already matched, an equal total shows that the rest of the page is still zero.
    EXPECT_EQ(std::accumulate(page.begin(), page.end(), 0L), sum(g.bytes, 1, 0));

    // At the page's right and bottom edges only what fits is written; the page is exactly its size.
    std::vector<unsigned char> edge(512 * 512, 0);
    // From (510, 505) only 512 - 510 = 2 columns and 512 - 505 = 7 rows fit, which is what the
    // loop below adds up.
    plain->renderCharAt(edge.data(), 510, 505, g.bytes.data(), g.width, g.height);
    long expected = 0;
    for (long y = 0; y < 7; ++y) expected += g.bytes[y * g.width] + g.bytes[y * g.width + 1];
    EXPECT_EQ(std::accumulate(edge.begin(), edge.end(), 0L), expected);

    Glyph both = glyph(*outlined, 'M', 2);
    std::vector<unsigned char> page2(512 * 512 * 2, 0);
    outlined->renderCharAt(page2.data(), 505, 3, both.bytes.data(), both.width, both.height);
    // With two bytes per pixel, pixel (x, y) starts at 2 * (x + y * 512). This compares the
    // outline byte of the first pixel, and the next check the fill byte at the start of the last
    // row.
    EXPECT_EQ(page2[2 * (505 + 3 * 512)], both.bytes[0]);
    EXPECT_EQ(page2[2 * (505 + (3 + both.height - 1) * 512) + 1],
              both.bytes[2 * both.width * (both.height - 1) + 1]);
}

TEST_F(FontFreeTypeTest, TheOwnGlyphFormatRendersLikeATrueTypeFace) {
    const std::string file = folder.write("square.ttf", squareFont().build());
    FontPtr font = create(file, 16);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFontAscender(), 13);
    Glyph g = glyph(*font, 'A');
    ASSERT_TRUE(g.rendered);
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.height, 10);
    EXPECT_EQ(g.rect.origin.x, 2);
    // The square's top is 12 px above the baseline, and y grows downwards.
    EXPECT_EQ(g.rect.origin.y, -12);
    EXPECT_EQ(g.rect.size.width, 8);
    EXPECT_EQ(g.rect.size.height, 10);
    EXPECT_EQ(g.advance, 8);
    // The square's edges fall on whole pixels, so all 8 * 10 = 80 of them are fully covered and
    // none is antialiased.
    EXPECT_EQ(g.bytes, std::vector<unsigned char>(80, 255));
    Glyph space = glyph(*font, ' ');
    EXPECT_FALSE(space.rendered);
    EXPECT_EQ(space.advance, 4);

    FontPtr outlined = create(file, 16, false, 1);
    ASSERT_TRUE(outlined);
    Glyph both = glyph(*outlined, 'A', 2);
    ASSERT_TRUE(both.rendered);
    EXPECT_EQ(both.width, 10);
    EXPECT_EQ(both.height, 12);
    // The 1 px outline grows the box from 8 by 10 to 10 by 12, but the fill bytes still add up to
    // the plain square's 80 full pixels.
    EXPECT_EQ(sum(both.bytes, 2, 1), 80 * 255);
}

TEST_F(FontFreeTypeTest, AGlyphLargerThanAnAtlasPageIsLeftOutBeforeItIsRendered) {
    // What a page receives: the bitmap, the outline's blend box, or the distance field.
    enum class Mode { PLAIN, OUTLINE, DISTANCE_FIELD };
    struct Case {
        Mode mode;
        int side;  // font units, one pixel each at 16 px
        float size;
        long expectedSide;  // 0: refused
    };
    // Each mode is tried at its limit and one pixel past it. A page side is 512, so the outline
    // leaves 512 - 2 = 510 and the distance field 512 - 6 = 506. The field's margin is added only
    // when the glyph is copied to a page, so that bitmap is still 506 wide.
    const Case cases[] = {
        {Mode::PLAIN, 512, 16, 512},
        {Mode::PLAIN, 513, 16, 0},
        {Mode::OUTLINE, 510, 16, 512},
        {Mode::OUTLINE, 511, 16, 0},
        {Mode::DISTANCE_FIELD, 506, 16, 506},
        {Mode::DISTANCE_FIELD, 507, 16, 0},
        // 31,800 px square from a few hundred bytes of font.
        {Mode::PLAIN, 5300, 96, 0},
        {Mode::OUTLINE, 5300, 96, 0},
        {Mode::DISTANCE_FIELD, 5300, 96, 0},
    };
    for (bool trueType : {true, false}) {
        const std::string file = folder.file(trueType ? "tt.ttf" : "ftf.ttf");
        for (const Case& c : cases) {
            const std::string what = std::string(trueType ? "TrueType" : "own format") + ", side " +
                                     std::to_string(c.side) + ", mode " + std::to_string(int(c.mode));
            folder.write(trueType ? "tt.ttf" : "ftf.ttf",
                         fern_test::squareGlyphsFont(c.side, trueType).build());
            // A file's bytes are read afresh once no font of it is left.
            FontPtr font =
                create(file, c.size, c.mode == Mode::DISTANCE_FIELD, c.mode == Mode::OUTLINE ? 1 : 0);
            ASSERT_TRUE(font) << what;
            Glyph g;
            std::string output = stdoutOf([&] { g = glyph(*font, 'A', c.mode == Mode::OUTLINE ? 2 : 1); });
            if (c.expectedSide) {
                EXPECT_TRUE(g.rendered) << what;
                EXPECT_EQ(g.width, c.expectedSide) << what;
                EXPECT_EQ(g.height, c.expectedSide) << what;
            } else {
                EXPECT_FALSE(g.rendered) << what;
                EXPECT_EQ(g.width, 0) << what;
                // A refused glyph loses its advance as well, unlike a space, which has no pixels
                // but still moves the pen.
                EXPECT_EQ(g.advance, 0) << what;
                EXPECT_EQ(g.rect.size, Size::ZERO) << what;
                EXPECT_NE(output.find("more than an atlas page holds"), std::string::npos) << what << output;
            }
            // The font's other letters are unharmed.
            EXPECT_TRUE(glyph(*font, 'B', c.mode == Mode::OUTLINE ? 2 : 1).rendered) << what;
        }
    }
}

TEST_F(FontFreeTypeTest, AGlyphTooTallOrTooWideForAPageIsLeftOutHoweverNarrowItsOtherSide) {
    // What a page receives grows by 2 px with an outline and by 6 px with a distance field.
    enum class Mode { PLAIN, OUTLINE, DISTANCE_FIELD };
    struct Case {
        Mode mode;
        int longest;  // font units of the long side that still fits, one pixel each at 16 px
    };
    const Case cases[] = {{Mode::PLAIN, 512}, {Mode::OUTLINE, 510}, {Mode::DISTANCE_FIELD, 506}};
    for (bool trueType : {true, false}) {
        for (const Case& c : cases) {
            // Builds the same rectangle in either format; the two lists go round the corners in
            // opposite directions.
            auto box = [&](int width, int height) {
                return trueType
                           ? fern_test::trueTypeGlyph({{{0, 0}, {0, height}, {width, height}, {width, 0}}})
                           : FTFGlyphRecords()
                                 .outline({},
                                          {{0, 0, 1}, {width, 0, 1}, {width, height, 1}, {0, height, 0x81}})
                                 .bytes();
            };
            FTFFont font = fern_test::squareGlyphsFont(8, trueType);
            const struct {
                char letter;
                int width;
                int height;
                bool fits;
            } glyphs[] = {
                {'T', 4, c.longest + 1, false},  // tall and thin
                {'W', c.longest + 1, 4, false},  // wide and flat
                {'I', 4, c.longest, true},
                {'_', c.longest, 4, true},
            };
            for (const auto& g : glyphs) {
                font.glyphs.push_back({box(g.width, g.height), static_cast<uint16_t>(g.width)});
                // The index is that of the glyph just added, so this has to follow the push_back.
                font.characters[g.letter] = static_cast<uint16_t>(font.glyphs.size() - 1);
            }
            const std::string file = folder.write(trueType ? "tt.ttf" : "ftf.ttf", font.build());
            FontPtr f = create(file, 16, c.mode == Mode::DISTANCE_FIELD, c.mode == Mode::OUTLINE ? 1 : 0);
            ASSERT_TRUE(f);
            // The outline's stroke shows in the glyph; the distance field is built later, from it.
            const int added = c.mode == Mode::OUTLINE ? 2 : 0;
            for (const auto& g : glyphs) {
                const std::string what = std::string(trueType ? "TrueType" : "own format") + ", mode " +
                                         std::to_string(int(c.mode)) + ", '" + g.letter + "'";
                Glyph rendered;
                const std::string output =
                    stdoutOf([&] { rendered = glyph(*f, g.letter, c.mode == Mode::OUTLINE ? 2 : 1); });
                EXPECT_EQ(rendered.rendered, g.fits) << what;
                if (g.fits) {
                    EXPECT_EQ(rendered.width, g.width + added) << what;
                    EXPECT_EQ(rendered.height, g.height + added) << what;
                } else {
                    EXPECT_NE(output.find("more than an atlas page holds"), std::string::npos)
                        << what << output;
                }
            }
        }
    }
}

TEST_F(FontFreeTypeTest, AGlyphWithNoWidthHasNoPixelsButKeepsItsAdvance) {
    for (bool trueType : {true, false}) {
        FTFFont font = fern_test::squareGlyphsFont(8, trueType);
        // A vertical line two pixels in, ten pixels high.
        font.glyphs.push_back({trueType ? fern_test::trueTypeGlyph({{{2, 0}, {2, 10}}})
                                        : FTFGlyphRecords().outline({}, {{2, 0, 1}, {2, 10, 0x81}}).bytes(),
                               6});
        // Index 3 is the glyph just added, which relies on squareGlyphsFont supplying exactly
        // three before it.
        font.characters['I'] = 3;
        const std::string file = folder.write(trueType ? "tt.ttf" : "ftf.ttf", font.build());
        FontPtr plain = create(file, 16);
        ASSERT_TRUE(plain);
        Glyph line = glyph(*plain, 'I');
        EXPECT_FALSE(line.rendered) << trueType;
        EXPECT_EQ(line.width, 0) << trueType;
        EXPECT_EQ(line.advance, 6) << trueType;
        // With an outline, the stroke around the line is what shows.
        FontPtr outlined = create(file, 16, false, 1);
        ASSERT_TRUE(outlined);
        Glyph stroked = glyph(*outlined, 'I', 2);
        EXPECT_TRUE(stroked.rendered) << trueType;
        // The line itself has no width, so the 1 px stroke on either side of it makes up the whole
        // bitmap.
        EXPECT_GE(stroked.width, 2) << trueType;
        // A line encloses no area, so its fill bytes are all zero and only the outline bytes carry
        // coverage.
        EXPECT_EQ(sum(stroked.bytes, 2, 1), 0) << trueType;
        EXPECT_GT(sum(stroked.bytes, 2, 0), 0) << trueType;
    }
}

TEST_F(FontFreeTypeTest, AnOwnFormatFaceWithADamagedHeaderIsRefused) {
    FTFFont font = squareFont();
    // Only this header value differs from the font that the other tests open, so the refusal can
    // be put down to it.
    font.units = 1000;
    const std::string file = folder.write("bad.ttf", font.build());
    std::string output = stdoutOf([&] { EXPECT_FALSE(create(file, 16)); });
    EXPECT_NE(output.find("glyph format"), std::string::npos) << output;
}

TEST_F(FontFreeTypeTest, AFaceWithoutUnicodeTakesItsFirstOtherCharacterMap) {
    FTFFont font = squareFont();
    font.cmapEncoding = 3;  // PRC: GB2312 codes
    const std::string file = folder.write("gb.ttf", font.build());
    FontPtr f = create(file, 16);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getEncoding(), FT_ENCODING_GB2312);
    // The code for 'A' is the same in GB2312 as in Unicode, so the square is still found.
    EXPECT_EQ(glyph(*f, 'A').width, 8);
}

TEST_F(FontFreeTypeTest, FontsOfOneFileShareItsBytes) {
    const std::string file = folder.write("square.ttf", squareFont().build());
    FontPtr first = create(file, 16);
    FontPtr second = create(file, 32);
    ASSERT_TRUE(first && second);
    // With the file deleted, the second font can only render from bytes already in memory, and
    // releasing the first font must not free them. At 32 px the 8 px square becomes 16 px wide.
    std::remove(file.c_str());
    first.reset();
    EXPECT_EQ(glyph(*second, 'A').width, 16);
    second.reset();
    // The last font took the bytes with it; the file is gone now.
    stdoutOf([&] { EXPECT_FALSE(create(file, 16)); });
}

TEST_F(FontFreeTypeTest, AShutdownClosesEveryFontsFaceAndStrokerBeforeTheLibrary) {
    FontPtr before = create(kDejaVuSans, 24, false, 1);
    ASSERT_TRUE(before);
    FontFreeType::shutdownFreeType();
    // A second shutdown in a row must do no harm, since teardown may follow one that a test has
    // made.
    FontFreeType::shutdownFreeType();
    // The font object outlives its face, so each query has to cope with that: no bitmap, no
    // kerning array and an ascender of 0.
    EXPECT_FALSE(glyph(*before, 'A').rendered);
    EXPECT_EQ(kerning(*before, u"AV"), std::vector<int>{});
    EXPECT_EQ(before->getFontAscender(), 0);

    // A new font opens a new library; destroying the old font closes nothing twice.
    FontPtr after = create(kDejaVuSans, 24, false, 1);
    ASSERT_TRUE(after);
    // The old font goes while the new library is open, so if its destructor closed anything of its
    // own again, the new font's calls below could suffer.
    before.reset();
    EXPECT_TRUE(glyph(*after, 'A', 2).rendered);
    EXPECT_EQ(kerning(*after, u"AV"), (std::vector<int>{0, -1}));
}

TEST_F(FontFreeTypeTest, GlyphCollectionsListTheirLetters) {
    struct Case {
        GlyphCollection collection;
        size_t letters;
        std::u16string start;
        char16_t last;
    };
    const Case cases[] = {
        {GlyphCollection::PRINTABLE, 95, u"!\"#", u' '},
        {GlyphCollection::LATIN1, 189, u"\"!#", u' '},
        {GlyphCollection::CUSTOM, 3, u"ab中", u'中'},
    };
    for (const Case& c : cases) {
        // Custom letters are passed each time, but only CUSTOM may use them; the other counts
        // would be off if they were added.
        FontPtr font(FontFreeType::create(kDejaVuSans, 12, c.collection, "ab中"));
        ASSERT_TRUE(font);
        std::u16string text;
        // The collection is UTF-8, so it is converted first to count characters and not bytes.
        ASSERT_TRUE(utf8ToUtf16(font->getGlyphCollectionText(), text));
        EXPECT_EQ(text.size(), c.letters);
        EXPECT_EQ(text.substr(0, c.start.size()), c.start);
        EXPECT_EQ(text.back(), c.last);
        EXPECT_EQ(text.find(u'\u00FF'), std::u16string::npos);
    }
    FontPtr latin(FontFreeType::create(kDejaVuSans, 12, GlyphCollection::LATIN1, nullptr));
    std::u16string text;
    utf8ToUtf16(latin->getGlyphCollectionText(), text);
    // The 94 ASCII characters other than the space fill indexes 0 to 93, so the first Latin-1
    // letter comes at 94.
    EXPECT_EQ(text[94], u'\u00A1');
    FontPtr dynamic(FontFreeType::create(kDejaVuSans, 12, GlyphCollection::DYNAMIC, "x"));
    // A dynamic font has no fixed letters, so the custom text is dropped and the answer is null.
    EXPECT_EQ(dynamic->getGlyphCollectionText(), nullptr);
}

TEST_F(FontFreeTypeTest, SizesAndOutlinesFollowTheContentScaleFactor) {
    Director::getInstance()->setContentScaleFactor(2.0f);
    FontPtr font = create(kDejaVuSans, 12, false, 1);
    // The Director is shared, so the factor is put back before the reference is made and before an
    // assertion can leave the test. The first font keeps what it was created with: size 12 * 2 =
    // 24 and outline 1 * 2 = 2.
    Director::getInstance()->setContentScaleFactor(1.0f);
    FontPtr reference = create(kDejaVuSans, 24);
    ASSERT_TRUE(font && reference);
    EXPECT_EQ(font->getOutlineSize(), 2);
    EXPECT_EQ(font->getFontMaxHeight(), reference->getFontMaxHeight());
}
