#include "host/views/BoundedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/input/TextUnits.h"

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;

// How many times the text was split, by a zero-width space.
long splits(const host::BoundedText& bounded) {
    return std::count(bounded.text().begin(), bounded.text().end(), kZeroWidthSpace);
}

std::string repeatedText(const std::string& pattern, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += pattern;
    return text;
}

// A joiner or a virama joins the place after it to its cluster, and only that place: ordinary text after
// one joined sequence is given as it is, never split inside its words, however long it runs.
TEST(BoundedText, TextAfterAJoinedSequenceIsNeverSplit) {
    const std::string ordinary = repeatedText("see you tomorrow ", 40);
    const struct {
        const char* what;
        std::string joined;
    } cases[] = {
        {"emoji joined by zero-width joiners",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},  // family
        {"emoji with a skin tone and a joiner",
         "\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x92\xBB"},  // woman technologist
        {"a joiner at the text's end", "a\xE2\x80\x8D"},
        {"a Devanagari conjunct", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"},  // ksa
        {"a Devanagari virama at a word's end", "\xE0\xA4\x95\xE0\xA5\x8D "},
        {"a Malayalam chillu of virama and joiner", "\xE0\xB4\xA8\xE0\xB5\x8D\xE2\x80\x8D"},       // n
        {"a Malayalam conjunct", "\xE0\xB4\x95\xE0\xB5\x8D\xE0\xB4\x95"},                          // kka
        {"a Tamil pulli", "\xE0\xAE\x95\xE0\xAF\x8D\xE0\xAE\xB7"},                                 // ksha
        {"a Sinhala conjunct with a joiner", "\xE0\xB6\x9A\xE0\xB7\x8A\xE2\x80\x8D\xE0\xB7\x82"},  // ksha
    };
    for (const auto& c : cases) {
        const std::string text = c.joined + ordinary;
        const host::BoundedText bounded(text, {});
        EXPECT_EQ(splits(bounded), 0) << c.what;
        EXPECT_TRUE(bounded.text() == host::toUtf16(text)) << c.what;
    }
    // Where places do run joined past the bound, a cluster is split.
    const std::string man = "\xF0\x9F\x91\xA8\xE2\x80\x8D";
    EXPECT_EQ(splits(host::BoundedText(repeatedText(man, host::BoundedText::kPlacesInACluster + 1), {})), 1);
}

}  // namespace
