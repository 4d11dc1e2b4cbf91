/*
 * Checks how bitmap font descriptions are parsed from text and binary files, how damaged ones are
 * refused, and how the results are cached and used for kerning. Most tests start from one small
 * sample description, turn it into bytes, sometimes spoil those bytes, write them to a temporary
 * folder and parse the file. Parsed configurations are compared through a plain-value summary. The
 * cache and the autorelease pool are shared by the whole process, so the fixture empties both
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "support/BMFontWriter.h"
#include "support/TemporaryFolder.h"
#include "text/BMFontConfiguration.h"
#include "text/FontFNT.h"

using namespace fern;
using fern_test::bmfBlock;
using fern_test::BMFontDescription;

namespace {

// FontFNT's own factory needs the page image; these tests only need its kerning.
class KerningFontFNT : public FontFNT {
public:
    KerningFontFNT(BMFontConfiguration* configuration, const Vec2& offset) : FontFNT(configuration, offset) {}
    const Vec2& imageOffset() const { return _imageOffset; }
};

// The damage tests edit this sample's text by search, so its values matter: x=30 and xadvance=13
// belong to the last character only, and -2 is the amount of the first pair only. Code 65 comes
// twice on purpose, and the pair (86, 65) must stay last for the test that cuts the final line.
BMFontDescription sample() {
    BMFontDescription d;
    d.chars = {
        {65, 0, 0, 10, 20, 1, 6, 11},
        {86, 10, 0, 12, 20, -1, 6, 12},
        {32, 0, 0, 0, 0, 0, 0, 8},
        {65, 30, 20, 11, 21, 2, 5, 13},
    };
    d.kernings = {{65, 86, -2}, {86, 65, 1}};
    return d;
}

// The four bytes of a number, lowest first, as the binary format stores them: 0x10042 gives 42 00
// 01 00.
std::string le32(uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                       static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
}

// What `run` prints on standard output. GoogleTest allows one such capture at a time, so `run`
// must not call this again.
std::string captured(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// A copy of what a configuration holds, in plain values, so that two configurations parsed from
// different files can be compared as a whole.
struct Summary {
    int commonHeight;
    int padding[4];
    std::string atlasName;
    // One row per character: code, x, y, width, height, x offset, y offset, advance.
    std::vector<std::vector<float>> chars;
    // The key holds the first code in its high 16 bits and the second in its low 16, beside the
    // amount.
    std::vector<std::pair<int, int>> kerning;
    std::vector<unsigned> characterSet;

    bool operator==(const Summary& o) const {
        return commonHeight == o.commonHeight && std::equal(padding, padding + 4, o.padding) &&
               atlasName == o.atlasName && chars == o.chars && kerning == o.kerning &&
               characterSet == o.characterSet;
    }
};

Summary summarise(const BMFontConfiguration& c) {
    Summary s{c.getCommonHeight(),
              {c.getPadding().top, c.getPadding().right, c.getPadding().bottom, c.getPadding().left},
              c.getAtlasName(),
              {},
              {},
              {}};
    // File order is kept here, so a parser that reordered the characters or merged the repeated
    // code would fail the comparison.
    for (const BMFontDef& d : c.getFontDefDictionary()) {
        s.chars.push_back({float(d.charID), d.rect.origin.x, d.rect.origin.y, d.rect.size.width,
                           d.rect.size.height, float(d.xOffset), float(d.yOffset), float(d.xAdvance)});
    }
    s.kerning.assign(c.getKerningDictionary().begin(), c.getKerningDictionary().end());
    // Sorted by key, so that the comparison does not hang on the order in which the dictionary is
    // walked.
    std::sort(s.kerning.begin(), s.kerning.end());
    s.characterSet.assign(c.getCharacterSet()->begin(), c.getCharacterSet()->end());
    return s;
}

class BMFontConfigurationTest : public testing::Test {
protected:
    // The purge drops the cache's references and the clear drops the pool's, so no configuration
    // passes from one test to the next.
    void TearDown() override {
        FontFNT::purgeCachedData();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The bytes may hold zeros, as binary descriptions do, because the string carries its own
    // length. The tests do not release the result; TearDown clears the pool.
    BMFontConfiguration* parse(const std::string& name, const std::string& bytes) {
        return BMFontConfiguration::createFromFile(folder.write(name, bytes));
    }

    fern_test::TemporaryFolder folder;
};

}  // namespace

TEST_F(BMFontConfigurationTest, TextAndBinaryVariantsParseToTheSameConfiguration) {
    const BMFontDescription d = sample();
    BMFontConfiguration* text = parse("lf.fnt", d.text());
    BMFontConfiguration* crlf = parse("crlf.fnt", d.text("\r\n"));
    BMFontConfiguration* binary = parse("binary.fnt", d.binary());
    ASSERT_TRUE(text && crlf && binary);

    const Summary s = summarise(*text);
    EXPECT_EQ(s.commonHeight, 32);
    EXPECT_EQ(std::vector<int>(s.padding, s.padding + 4), (std::vector<int>{1, 2, 3, 4}));
    // The page's file name is resolved against the folder of the description that names it.
    EXPECT_EQ(s.atlasName, folder.file("font.png"));
    // The repeated id is kept twice, in file order; the set holds each code once.
    ASSERT_EQ(s.chars.size(), 4u);
    EXPECT_EQ(s.chars[0], (std::vector<float>{65, 0, 0, 10, 20, 1, 6, 11}));
    EXPECT_EQ(s.chars[1], (std::vector<float>{86, 10, 0, 12, 20, -1, 6, 12}));
    EXPECT_EQ(s.chars[3], (std::vector<float>{65, 30, 20, 11, 21, 2, 5, 13}));
    EXPECT_EQ(s.characterSet, (std::vector<unsigned>{32, 65, 86}));
    EXPECT_EQ(s.kerning.size(), 2u);
    // 65 << 16 | 86 is 4259926, the key of "AV"; "VA" has a key of its own, so the order of a pair
    // counts.
    EXPECT_EQ(text->getKerningDictionary().at(65 << 16 | 86), -2);

    EXPECT_TRUE(summarise(*crlf) == s);
    Summary b = summarise(*binary);
    b.atlasName = folder.file("font.png");
    // The binary file's atlas name is checked by itself here; the comparison after it covers the
    // other fields.
    EXPECT_EQ(binary->getAtlasName(), folder.file("font.png"));
    EXPECT_TRUE(b == s);
}

TEST_F(BMFontConfigurationTest, KerningArraysComeFromThePairs) {
    BMFontConfiguration* configuration =
        BMFontConfiguration::create(folder.write("font.fnt", sample().text("\r\n")));
    ASSERT_TRUE(configuration);
    // The factor matters only while the font is made: at 2 the offset (4, 6) is stored as (2, 3).
    // It goes back to 1 at once, since the director is shared with the other tests.
    Director::getInstance()->setContentScaleFactor(2.0f);
    auto* font = new KerningFontFNT(configuration, Vec2(4, 6));
    Director::getInstance()->setContentScaleFactor(1.0f);
    EXPECT_EQ(font->imageOffset(), Vec2(2, 3));
    int count = -1;
    std::unique_ptr<int[]> k = font->getHorizontalKerningForTextUTF16(u"AVA", count);
    ASSERT_EQ(count, 3);
    // Each entry is the kerning between a letter and the one before it: 0 for the first A, -2 for
    // "AV", 1 for "VA". A pair not listed, such as "VV", gives 0.
    EXPECT_EQ(std::vector<int>(k.get(), k.get() + 3), (std::vector<int>{0, -2, 1}));
    EXPECT_EQ(font->getHorizontalKerningForChars('V', 'V'), 0);
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(font->getFontMaxHeight(), 0);
    // The font keeps its description beyond a purge of the cache.
    FontFNT::purgeCachedData();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // With the cache and the pool emptied, the one reference left is the font's own.
    // `configuration` must not be used after the font is released.
    EXPECT_EQ(configuration->getReferenceCount(), 1u);
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 'V'), -2);
    font->release();
}

TEST_F(BMFontConfigurationTest, BinaryBlocksHoldAsManyRecordsAsWhollyFit) {
    // 30 bytes: a character record takes 20, so one fits and the last 10 bytes are left over. The
    // advance is two bytes of 01, hence 0x0101. The explicit length 4 keeps the zeros of the code.
    std::string characters = std::string("\x41\0\0\0", 4) + std::string(26, '\x01');
    std::string pairs;
    // Seven records of 10 bytes: two codes of 4 bytes and a signed 16-bit amount, where FE FF is
    // -2. The second codes run from 0x10042 to 0x10048, past 16 bits.
    for (uint32_t i = 0; i < 7; ++i) pairs += le32(65) + le32(0x10000 + 66 + i) + std::string("\xFE\xFF", 2);
    // The block of type 7 must be stepped over by its length for the kerning block behind it to be
    // found.
    const std::string file =
        std::string("BMF\3", 4) + bmfBlock(4, characters) + bmfBlock(7, "skipped") + bmfBlock(5, pairs);
    BMFontConfiguration* c = parse("counts.fnt", file);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->getFontDefDictionary().size(), 1u);
    EXPECT_EQ(c->getFontDefDictionary()[0].charID, 65u);
    EXPECT_EQ(c->getFontDefDictionary()[0].xAdvance, 0x0101);
    EXPECT_EQ(c->getKerningDictionary().size(), 7u);
    // Only the second code's low 16 bits make the key.
    EXPECT_EQ(c->getKerningDictionary().at(65 << 16 | 66), -2);
}

TEST_F(BMFontConfigurationTest, OnlyLinesEndedByALineFeedCount) {
    std::string text = sample().text();
    // Takes the line feed off the last line, the pair (86, 65), which then no longer counts; the
    // pair before it remains.
    text.pop_back();
    BMFontConfiguration* c = parse("cut.fnt", text);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getKerningDictionary().size(), 1u);
    EXPECT_EQ(c->getKerningDictionary().count(86 << 16 | 65), 0u);
}

TEST_F(BMFontConfigurationTest, EmptyAndNonDescriptionFilesGiveNothing) {
    // Each refusal here must also print something; the text itself is not checked.
    EXPECT_EQ(captured([&] { EXPECT_EQ(parse("empty.fnt", ""), nullptr); }).empty(), false);
    EXPECT_EQ(captured([&] { EXPECT_EQ(parse("zero.fnt", std::string("\0abc\n", 5)), nullptr); }).empty(),
              false);
    EXPECT_EQ(captured([&] {
                  EXPECT_EQ(BMFontConfiguration::createFromFile(folder.file("missing.fnt")), nullptr);
              }).empty(),
              false);
    // A bare header is a description without characters.
    BMFontConfiguration* bare = parse("bare.fnt", std::string("BMF\3", 4));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->getCharacterSet()->empty());
    EXPECT_EQ(bare->getCommonHeight(), 0);
    // Text without any known line is one too.
    BMFontConfiguration* unknown = parse("unknown.txt", "hello\nworld\n");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->getCharacterSet()->empty());
}

TEST_F(BMFontConfigurationTest, DamagedDescriptionsAreRefusedWithALogLine) {
    BMFontDescription outside = sample();
    // The page is 128 wide and this character would end at 120 + 9 = 129, one pixel too far.
    outside.chars.push_back({66, 120, 0, 9, 10, 0, 0, 9});
    BMFontDescription below = sample();
    below.chars.push_back({66, 0, 60, 9, 10, 0, 0, 9});
    BMFontDescription negative = sample();
    negative.chars.push_back({66, -1, 0, 9, 10, 0, 0, 9});
    const std::string header("BMF\3", 4);
    const std::string text = sample().text();
    // Swaps the first match in the sample's text. `from` must occur there: otherwise find gives
    // npos and std::string::replace throws.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each row spoils one thing, so a failure points at one check. In "block past the end" the
    // block is a 5-byte header and 20 bytes of data cut to 20 in all: it declares 20 bytes and has
    // 15. In "block header cut short" a whole block is followed by 2 of a header's 5 bytes.
    const Case cases[] = {
        {"character right of the page", outside.text()},
        {"character below the page", below.text()},
        {"character left of the page", negative.text()},
        {"binary character outside the page", outside.binary()},
        {"character at infinity", replace("x=30", "x=inf")},
        {"page name without its closing quote", replace("file=\"font.png\"", "file=\"font.png")},
        {"page name too long", replace("font.png", std::string(300, 'a'))},
        {"info line without padding", replace("padding=", "padd=")},
        {"padding cut short", replace("padding=1,2,3,4", "padding=1,2")},
        {"common line without a line height", replace("lineHeight=32", "lineHeight 32")},
        {"character without an advance", replace("xadvance=13", "xadv=13")},
        {"character without a number", replace("id=86", "id=V")},
        {"kerning without an amount", replace("amount=-2", "amnt=-2")},
        {"block past the end", header + bmfBlock(4, std::string(20, '\0')).substr(0, 20)},
        {"block header cut short", header + bmfBlock(2, std::string(15, '\0')) + "\x04\x01"},
        {"info block too short", header + bmfBlock(1, std::string(10, '\0'))},
        {"common block too short", header + bmfBlock(2, std::string(7, '\0'))},
        {"page name not terminated", header + bmfBlock(3, "font.png")},
        {"binary page name too long", header + bmfBlock(3, std::string(255, 'a') + '\0')},
    };
    for (const Case& c : cases) {
        // The same file is overwritten for each row, which works because a refused description is
        // not cached.
        std::string output = captured([&] { EXPECT_EQ(parse("damaged.fnt", c.bytes), nullptr) << c.name; });
        EXPECT_NE(output.find("refusing"), std::string::npos) << c.name << ": " << output;
    }
    // Without a declared page size the characters are not bounded.
    std::string unboundedText = outside.text();
    unboundedText.erase(unboundedText.find(" scaleW=128"), 11);
    BMFontConfiguration* unbounded = parse("unbounded.fnt", unboundedText);
    ASSERT_TRUE(unbounded);
    EXPECT_EQ(unbounded->getFontDefDictionary().size(), 5u);
}

TEST_F(BMFontConfigurationTest, TheCacheParsesAFileOncePerPurge) {
    const std::string file = folder.write("cached.fnt", sample().text());
    BMFontConfiguration* first = BMFontConfiguration::create(file);
    ASSERT_TRUE(first);
    // The file now describes no characters, so getting the same object with its 4 characters shows
    // that the file was not read again.
    folder.write("cached.fnt", BMFontDescription().text());
    EXPECT_EQ(BMFontConfiguration::create(file), first);
    EXPECT_EQ(first->getFontDefDictionary().size(), 4u);
    FontFNT::purgeCachedData();
    PoolManager::getInstance()->getCurrentPool()->clear();
    BMFontConfiguration* second = BMFontConfiguration::create(file);
    ASSERT_TRUE(second);
    // The contents are compared rather than the pointers: `first` may be gone after the purge, and
    // its address could be used again.
    EXPECT_TRUE(second->getFontDefDictionary().empty());

    // A failed parse caches nothing.
    const std::string late = folder.file("late.fnt");
    captured([&] { EXPECT_EQ(BMFontConfiguration::create(late), nullptr); });
    folder.write("late.fnt", sample().text());
    // No purge comes between the two calls, so a remembered failure would show here as a null.
    EXPECT_NE(BMFontConfiguration::create(late), nullptr);
}
