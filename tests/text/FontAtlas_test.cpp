/*
 * Checks how font atlases pack letters into texture pages, define them and are shared through
 * FontAtlasCache. TrueType atlases define letters when prepareLetterDefinitions() asks for them,
 * unless a collection is rendered up front; bitmap fonts and character maps have theirs from
 * creation. A successful cache request takes a reference that has to be given back once. The
 * fixture's hold() records such a reference and TearDown() returns it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextFixtures.h"
#include "base/Director.h"
#include "host/data/Bundle.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/BMFontWriter.h"
#include "support/RenderTestKit.h"
#include "support/TestFonts.h"
#include "text/FontAtlas.h"
#include "text/FontAtlasCache.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"
#include "text/TTFConfig.h"

using namespace fern;
using fern_test::kDejaVuSans;

namespace {

class FontAtlasTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        host::Bundle::main().setResourcePath(folder.path());
    }
    // Atlases go back first, while the render set-up from the base fixture still exists. The
    // cached font descriptions and file utilities follow, and the base fixture is torn down last.
    void TearDown() override {
        for (FontAtlas* atlas : held) FontAtlasCache::releaseFontAtlas(atlas);
        FontFNT::purgeCachedData();
        FileUtils::destroyInstance();
        RenderTest::TearDown();
    }
    // Keeps the atlas until the test ends.
    FontAtlas* hold(FontAtlas* atlas) {
        // Null passes through unrecorded, so a test can check for it. An atlas requested twice is
        // listed twice, since each request took its own reference.
        if (atlas) held.push_back(atlas);
        return atlas;
    }
    FontAtlas* ttf(float size, int outline = 0, bool distanceField = false,
                   GlyphCollection glyphs = GlyphCollection::DYNAMIC) {
        TTFConfig config(kDejaVuSans, size, glyphs, nullptr, distanceField, outline);
        return hold(FontAtlasCache::getFontAtlasTTF(&config));
    }
    FontLetterDefinition letter(FontAtlas* atlas, char16_t code) {
        FontLetterDefinition definition;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(code, definition)) << int(code);
        return definition;
    }

    fern_test::TemporaryFolder folder;
    std::vector<FontAtlas*> held;
};

TEST_F(FontAtlasTest, LettersArePackedOnceAlongARow) {
    FontAtlas* atlas = ttf(24);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTextureCount(), 1);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), PixelFormat::A8);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), static_cast<float>(atlas->getFont()->getFontMaxHeight()));

    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"AB"));
    std::vector<FontLetterDefinition> letters = {letter(atlas, u'A'), letter(atlas, u'B')};
    // Sorting by u keeps the check independent of which letter was placed first.
    std::sort(letters.begin(), letters.end(), [](auto& a, auto& b) { return a.u < b.u; });
    EXPECT_EQ(letters[0].u, 0);
    // The next cell starts one pixel after the previous one; the cell holds the glyph and its 2-pixel edge.
    EXPECT_EQ(letters[1].u, letters[0].width + 1);
    for (const auto& l : letters) {
        EXPECT_EQ(l.v, 0);
        EXPECT_EQ(l.pageIndex, 0);
        EXPECT_GT(l.xAdvance, 0);
    }
    // The result tells whether a new letter was added; both are known by now, and their order in
    // the text does not matter.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"BA"));

    // A space has no cell but keeps its advance; a letter never asked for has no definition.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u" "));
    FontLetterDefinition space = letter(atlas, u' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    FontLetterDefinition untouched;
    untouched.xAdvance = 99;
    // A failed lookup must not write to the definition, so the 99 set beforehand survives.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Z', untouched));
    EXPECT_EQ(untouched.xAdvance, 99);
}

TEST_F(FontAtlasTest, RowsFillDownwardAndAFullPageOpensANewOne) {
    FontAtlas* atlas = ttf(90);
    ASSERT_NE(atlas, nullptr);
    std::u16string text;
    for (char16_t c = 0x21; c < 0x7F; ++c) text += c;
    for (char16_t c = 0xC0; c < 0x180; ++c) text += c;
    EXPECT_TRUE(atlas->prepareLetterDefinitions(text));
    ASSERT_GT(atlas->getTextureCount(), 1);

    int rowStarts = 0;
    for (char16_t c : text) {
        FontLetterDefinition l;
        if (!atlas->getLetterDefinitionForChar(c, l) || l.width == 0) continue;
        EXPECT_GE(l.pageIndex, 0);
        EXPECT_LT(l.pageIndex, atlas->getTextureCount());
        EXPECT_LE(l.u + l.width, FontAtlas::PageWidth);
        EXPECT_LE(l.v + l.height, FontAtlas::PageHeight);
        // A cell at u = 0 below the top begins a further row. The first row of a page has v = 0
        // and is not counted.
        if (l.u == 0 && l.v > 0) ++rowStarts;
    }
    EXPECT_GT(rowStarts, 0);
    for (int page = 1; page < atlas->getTextureCount(); ++page) {
        EXPECT_EQ(atlas->getTexture(page)->getPixelsWide(), FontAtlas::PageWidth);
    }
}

TEST_F(FontAtlasTest, LettersTallerThanTheRestOfThePageStayInside) {
    // Glyphs taller than half a page, and with a distance field larger than their line.
    for (bool distanceField : {false, true}) {
        FontAtlas* atlas = ttf(400, 0, distanceField);
        ASSERT_NE(atlas, nullptr);
        // Two cells taller than half a page cannot be stacked, so a letter that does not fit below
        // has to go to another page instead of running over the lower edge.
        EXPECT_TRUE(atlas->prepareLetterDefinitions(u"gjÅ|WM@"));
        for (char16_t c : std::u16string(u"gjÅ|WM@")) {
            FontLetterDefinition l = letter(atlas, c);
            EXPECT_LE(l.v + l.height, FontAtlas::PageHeight + 0.5f) << int(c);
        }
    }
}

TEST_F(FontAtlasTest, OutlinesAndDistanceFieldsWidenCellsAndLines) {
    FontAtlas* plain = ttf(24);
    FontAtlas* outlined = ttf(24, 3);
    FontAtlas* field = ttf(24, 0, true);
    ASSERT_TRUE(plain && outlined && field);
    // An outline of 3 adds 3 on both sides of the line, 6 in all.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 6);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
    EXPECT_TRUE(field->prepareLetterDefinitions(u"I"));
    auto* fieldFont = static_cast<FontFreeType*>(field->getFont());
    long w, h;
    Rect rect;
    int advance;
    // rect is the glyph's box before padding, so a box 4 wide must give a cell of 4 + 6 + 2 = 12.
    ASSERT_NE(fieldFont->getGlyphBitmap(u'I', w, h, rect, advance), nullptr);
    // Padding 6 and edge 2 on top of the glyph's box.
    EXPECT_EQ(letter(field, u'I').width, rect.size.width + 8);
    EXPECT_EQ(letter(field, u'I').height, rect.size.height + 8);
}

TEST_F(FontAtlasTest, TheCacheSharesOneAtlasPerSetupUntilTheLastRelease) {
    TTFConfig config(kDejaVuSans, 24);
    // The requests for first, second and third bypass hold() because the test releases them
    // itself; TearDown() would release them a second time.
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(&config);
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2u);

    config.fontSize = 25;
    FontAtlas* other = hold(FontAtlasCache::getFontAtlasTTF(&config));
    EXPECT_NE(other, first);

    // first, second and third point to one atlas. Its count drops from 2 to 1 here, returns to 2
    // with the third request and reaches 0 with the two releases after it. From then on none of
    // these pointers may be used.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    EXPECT_EQ(first->getReferenceCount(), 1u);
    config.fontSize = 24;
    FontAtlas* third = FontAtlasCache::getFontAtlasTTF(&config);
    EXPECT_EQ(third, first);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(third));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));

    // Gone from the cache: the next request builds a fresh atlas holding one reference.
    FontAtlas* fresh = hold(FontAtlasCache::getFontAtlasTTF(&config));
    ASSERT_NE(fresh, nullptr);
    // A new atlas can be given the old address, so the count is compared and not the pointer.
    EXPECT_EQ(fresh->getReferenceCount(), 1u);

    // An atlas the cache does not hold is left alone.
    Font* font = FontCharMap::create(fresh->getTexture(0), 8, 8, 0);
    // Made directly from the font, so the cache has no entry for it. Its one reference belongs to
    // the test, which gives it back with release().
    FontAtlas* foreign = font->createFontAtlas();
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(foreign));
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    EXPECT_EQ(foreign->getReferenceCount(), 1u);
    foreign->release();
}

TEST_F(FontAtlasTest, KeysFollowTheSetup) {
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 24, false), "a.ttf24.00");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 12.5f, true), "a.ttfdf12.50");
    EXPECT_EQ(ttf(20, 2, true), ttf(20, 2, false)) << "an outline drops the distance field";
    EXPECT_NE(ttf(20, 0, true), ttf(20, 0, false));
    // As both setups share one atlas, the request that creates it decides whether its letters are
    // rendered up front.
    EXPECT_EQ(ttf(30, 0, false, GlyphCollection::PRINTABLE), ttf(30)) << "the collection is not in the key";
}

TEST_F(FontAtlasTest, APreRenderedCollectionIsDefinedFromTheStart) {
    FontAtlas* atlas = ttf(16, 0, false, GlyphCollection::PRINTABLE);
    ASSERT_NE(atlas, nullptr);
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        FontLetterDefinition l;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(c, l)) << int(c);
    }
    // False means that nothing had to be added, although no earlier call prepared these letters.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"Hello!"));
}

TEST_F(FontAtlasTest, Gb2312CodesAreFoundLetterByLetter) {
    FontAtlas* atlas = ttf(12);
    std::unordered_map<unsigned short, unsigned short> codes;
    // ASCII letters keep one-byte codes and the others get two bytes. The two-byte ° stands
    // between a and b, so a result read by byte position would give b a wrong code.
    atlas->conversionU16TOGB2312(u"a°b中·", codes);
    EXPECT_EQ(codes[u'a'], 0x61);
    EXPECT_EQ(codes[u'°'], 0xA1E3);
    EXPECT_EQ(codes[u'b'], 0x62);
    EXPECT_EQ(codes[u'中'], 0xD6D0);
    EXPECT_EQ(codes[u'·'], 0) << "no GB2312 code";
}

TEST_F(FontAtlasTest, BitmapFontAtlasesHoldEveryDescribedLetter) {
    text_fixtures::writeSolidPng(folder, "font.png", 128, 64);
    fern_test::BMFontDescription description;
    // An entry is code, x, y, width, height, x offset, y offset and advance. 65 is listed twice,
    // and 0x10042 keeps just 0x42, the code of B.
    description.chars = {{65, 0, 0, 10, 20, 1, 2, 11},
                         {66, 10, 0, 12, 20, 0, 1, 13},
                         {65, 30, 0, 9, 20, 1, 2, 10},
                         {0x10042, 50, 0, 5, 5, 0, 0, 6}};
    folder.write("font.fnt", description.text());
    FontAtlas* atlas = hold(FontAtlasCache::getFontAtlasFNT("font.fnt", Vec2(4, 6)));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLineHeight(), 32);
    EXPECT_EQ(atlas->getTextureCount(), 1);
    FontLetterDefinition a = letter(atlas, u'A');
    // The second entry for 65 gives 30 + 4 = 34, where the first would give 4. B likewise ends at
    // 50 + 4 = 54, from 0x10042, in place of 10 + 4.
    EXPECT_EQ(a.u, 34) << "the later definition wins, moved by the image offset";
    EXPECT_EQ(a.v, 6);
    EXPECT_EQ(a.width, 9);
    EXPECT_EQ(a.offsetX, 1);
    EXPECT_EQ(a.offsetY, 2);
    EXPECT_EQ(a.xAdvance, 10);
    EXPECT_EQ(letter(atlas, u'B').u, 54) << "a code above 0xFFFF lands on its low 16 bits";
    // The image offset is not part of the key.
    FontAtlas* again = hold(FontAtlasCache::getFontAtlasFNT("font.fnt", Vec2(0, 0)));
    EXPECT_EQ(again, atlas);

    // A line height of 0 yields no atlas. The copies made below set it to 20, so that the page
    // image is what makes them fail.
    description.lineHeight = 0;
    folder.write("flat.fnt", description.text());
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("flat.fnt"), nullptr);
    folder.write("noimage.fnt", [&] {
        auto d = description;
        d.lineHeight = 20;
        d.pageFile = "missing.png";
        return d.text();
    }());
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("noimage.fnt"), nullptr);

    // A page name that leads to a folder reads nothing.
    for (const char* page : {"", "."}) {
        auto d = description;
        d.lineHeight = 20;
        d.pageFile = page;
        const std::string fnt = folder.write("fonts/folderpage.fnt", d.text());
        // The same path is rewritten with another page name, so a description kept from the
        // earlier round has to be dropped before loading.
        FontFNT::purgeCachedData();
        testing::internal::CaptureStdout();
        EXPECT_EQ(FontAtlasCache::getFontAtlasFNT(fnt), nullptr) << page;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("is not a regular file"), std::string::npos) << page << ": " << output;
    }
}

// 105 / 10 gives ten whole columns and 40 / 32 one whole row; the 5 and 8 pixels left over hold no
// letter. So '0' to '9' are defined, and their neighbours '/' and ':' are not.
TEST_F(FontAtlasTest, CharacterMapsDefineOneLetterPerWholeCell) {
    text_fixtures::writeSolidPng(folder, "fonts/digits.png", 105, 40);
    auto check = [&](FontAtlas* atlas) {
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLineHeight(), 32);
        for (char16_t c = u'0'; c <= u'9'; ++c) {
            FontLetterDefinition l = letter(atlas, c);
            EXPECT_EQ(l.xAdvance, 10);
            EXPECT_EQ(l.u, (c - u'0') * 10);
            EXPECT_EQ(l.v, 0);
            EXPECT_EQ(l.width, 10);
            EXPECT_EQ(l.height, 32);
        }
        FontLetterDefinition none;
        EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'/', none));
        EXPECT_FALSE(atlas->getLetterDefinitionForChar(u':', none));
    };
    check(hold(FontAtlasCache::getFontAtlasCharMap("fonts/digits.png", 10, 32, '0')));
    // firstChar 48 is the code of '0', and the image name is relative to the plist's own folder.
    folder.write(
        "fonts/digits.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>textureFilename</key><string>digits.png</string><key>itemWidth</key><integer>10</integer>"
        "<key>itemHeight</key><integer>32</integer><key>firstChar</key><integer>48</integer>"
        "</dict></plist>");
    check(hold(FontAtlasCache::getFontAtlasCharMap("fonts/digits.plist")));
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage("fonts/digits.png");
    check(hold(FontAtlasCache::getFontAtlasCharMap(texture, 10, 32, '0')));

    // A missing image, a zero cell width and a negative cell height must each give null.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("fonts/missing.png", 10, 32, '0'), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("fonts/digits.png", 0, 32, '0'), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, 10, -1, '0'), nullptr);
}

// The three cells would have the codes 0xFFFF, 0x10000 and 0x10001; the last two wrap to 0 and 1.
TEST_F(FontAtlasTest, TheCharacterCodeWrapsAtSixteenBits) {
    text_fixtures::writeSolidPng(folder, "strip.png", 30, 10);
    FontAtlas* atlas = hold(FontAtlasCache::getFontAtlasCharMap("strip.png", 10, 10, 0xFFFF));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(letter(atlas, 0xFFFF).u, 0);
    EXPECT_EQ(letter(atlas, 0).u, 10);
    EXPECT_EQ(letter(atlas, 1).u, 20);
}

}  // namespace
