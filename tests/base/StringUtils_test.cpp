/*
 * Checks the conversion of UTF-8 to wider encodings, and the tests for legal sequences, spaces and
 * CJK characters. The string-level function accepts or refuses a text as a whole. The lower-level
 * converters move a source and a target cursor instead, and the tests read those cursors to see
 * how far a conversion came. Well-formed, ill-formed and cut-off input is covered, along with
 * targets that are too small.
 */
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include "base/UtfConvert.h"

namespace fern {
namespace {

TEST(StringUtils, Utf8ToUtf16ConvertsWellFormedText) {
    // Code points above U+FFFF need two units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
    // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. The last case
    // passes an explicit length, because a plain literal would end at its zero byte.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"emoji becomes a surrogate pair", "a\xF0\x9F\x98\x80z", {u'a', 0xD83D, 0xDE00, u'z'}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"encoded U+0000 ends the text", std::string("ab\0cd", 5), u"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the result replaces the old text, even when the input is
        // empty.
        std::u16string out = u"stale";
        EXPECT_TRUE(utf8ToUtf16(c.utf8, out));
        EXPECT_EQ(out, c.utf16);
    }
}

TEST(StringUtils, Utf8ToUtf16RefusesIllFormedText) {
    // Overlong forms spell a character in more bytes than it needs: C0 AF would decode to 0x2F,
    // the slash, which has a one-byte form. ED A0 80 would give the surrogate U+D800, and F4 90 80
    // 80 gives 0x110000, one past the last code point.
    struct Case {
        const char* name;
        std::string utf8;
    } cases[] = {
        {"lone continuation byte", "a\x80"},
        {"three-byte sequence cut short", "\xE2\x82"},
        {"emoji cut short before more text", "\xF0\x9F\x98z"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead byte", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string out = u"kept";
        EXPECT_FALSE(utf8ToUtf16(c.utf8, out));
        // A refused text leaves the output as it was, with no partial result.
        EXPECT_EQ(out, u"kept");
    }
}

TEST(StringUtils, LenientConversionReplacesIllFormedSequences) {
    // F0 9F 98 is a valid beginning and counts as one error. After ED only 80 to 9F may follow, so
    // A0 does not belong to it and the three bytes fail one by one. That makes 1 + 1 + 3
    // replacements.
    const std::string text = "a\x80\xF0\x9F\x98z\xED\xA0\x80";
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text.data());
    char16_t units[16];
    char16_t* target = units;
    EXPECT_EQ(convertUtf8ToUtf16(&source, source + text.size(), &target, units + 16, ConversionMode::LENIENT),
              ConversionResult::OK);
    // The cut-off emoji is one replacement; each byte of the encoded surrogate is one.
    EXPECT_EQ(std::u16string(units, target),
              (std::u16string{u'a', 0xFFFD, 0xFFFD, u'z', 0xFFFD, 0xFFFD, 0xFFFD}));
}

TEST(StringUtils, ConversionStopsWhereTheTargetIsFull) {
    const std::string text = "a\xF0\x9F\x98\x80";
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* source = begin;
    char16_t units[2];
    char16_t* target = units;
    EXPECT_EQ(convertUtf8ToUtf16(&source, begin + text.size(), &target, units + 2, ConversionMode::STRICT),
              ConversionResult::TARGET_EXHAUSTED);
    // The letter takes one of the two units and the emoji needs both, so it is not started. Both
    // cursors stop in front of it, and no half of a pair is written.
    EXPECT_EQ(source, begin + 1);
    EXPECT_EQ(target, units + 1);

    source = begin;
    char32_t wide[2];
    char32_t* wideTarget = wide;
    // The end lies one byte before the end of the emoji. The source cursor stays at its first
    // byte, so a caller could go on from there once the rest has arrived.
    EXPECT_EQ(convertUtf8ToUtf32(&source, begin + 4, &wideTarget, wide + 2, ConversionMode::STRICT),
              ConversionResult::SOURCE_EXHAUSTED);
    EXPECT_EQ(source, begin + 1);
}

TEST(StringUtils, UtfConvertByWidth) {
    const std::string text = "h\xC3\xA9\xF0\x9F\x98\x80";
    char32_t wide[8];
    void* cursor = wide;
    // The first argument is the size of a unit in bytes, and the cursor ends up just past the last
    // unit written. A null error offset is accepted.
    ASSERT_TRUE(utfConvert(4, text, &cursor, nullptr));
    EXPECT_EQ(std::u32string(wide, static_cast<char32_t*>(cursor)), U"h\u00E9\U0001F600");

    char bytes[8];
    cursor = bytes;
    ASSERT_TRUE(utfConvert(1, text, &cursor, nullptr));
    EXPECT_EQ(std::string(bytes, static_cast<char*>(cursor)), text);

    // "ab" could be converted, but the lone C3 fails the whole call: the offset names the faulty
    // byte and the cursor does not move. For width 1 the char16_t buffer merely serves as storage.
    for (int width : {1, 2, 4}) {
        char16_t scratch[8];
        char32_t scratch32[8];
        cursor = width == 4 ? static_cast<void*>(scratch32) : static_cast<void*>(scratch);
        void* const start = cursor;
        size_t errorOffset = 0;
        EXPECT_FALSE(utfConvert(width, "ab\xC3", &cursor, &errorOffset)) << width;
        EXPECT_EQ(errorOffset, 2u) << width;
        EXPECT_EQ(cursor, start) << width;
    }
}

TEST(StringUtils, LegalUtf8Sequences) {
    const uint8_t euro[] = {0xE2, 0x82, 0xAC};
    EXPECT_TRUE(isLegalUtf8(euro, 3));
    // The lead byte E2 announces three bytes, so a length of 2 does not fit. C1 BF below would
    // decode to 0x7F, which needs only one byte.
    EXPECT_FALSE(isLegalUtf8(euro, 2));
    const uint8_t overlong[] = {0xC1, 0xBF};
    EXPECT_FALSE(isLegalUtf8(overlong, 2));

    const std::string text = "ok\xE2\x82\xAC\xC0";
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text.data());
    // The end pointer is worked out before the call moves the cursor. On failure the cursor is
    // left on the first illegal byte, here after "ok" and the euro sign.
    EXPECT_FALSE(isLegalUtf8String(&cursor, cursor + text.size()));
    EXPECT_EQ(*cursor, 0xC0);
}

TEST(StringUtils, SpaceAndCJKTests) {
    EXPECT_TRUE(isUnicodeSpace(0x3000));
    EXPECT_TRUE(isUnicodeSpace(u' '));
    EXPECT_TRUE(isUnicodeSpace(u'\n'));
    EXPECT_TRUE(isUnicodeSpace(0x00A0));
    // The zero-width space does not count as a space, despite its name.
    EXPECT_FALSE(isUnicodeSpace(0x200B));
    EXPECT_FALSE(isUnicodeSpace(u'a'));

    EXPECT_TRUE(isCJKUnicode(0x4E2D));
    EXPECT_TRUE(isCJKUnicode(0x3042));
    EXPECT_TRUE(isCJKUnicode(0xAC00));
    // The samples above are a Han character, a hiragana and a Hangul syllable; this value lies
    // just past the Kangxi radicals, which end at 0x2FDF.
    EXPECT_FALSE(isCJKUnicode(0x2FE0));
    EXPECT_FALSE(isCJKUnicode(u'A'));
}

}  // namespace
}  // namespace fern
