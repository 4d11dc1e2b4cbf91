/*
 * Reads drawn text back as ink, its distance from the background, and checks that ink against how
 * emoji and scripts should look. Each row of the table gets a drawer, draws texts with it and
 * compares the pictures by ink box, colour or exact pixels, or finds a lone letter inside a longer
 * text with whereDrawn. No reference images are stored: a picture is judged by its own pixels or
 * against others from the same drawer. Two blank pictures would often agree, so the rows also
 * check that there is ink.
 */
#include "support/ShapedTextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace fern_test {

namespace {

// Ink weaker than this is the antialiased edge of nothing.
constexpr int kInkThreshold = 40;
// Channels this far apart make a colour; text in one colour over a grey background has none.
constexpr int kColourSpread = 60;

// Whether `text` is drawn in its glyphs' own colours: the same in red as in the usual colour.
void expectOwnColours(const TextDrawer& draw, const char* text) {
    // Glyphs with colours of their own ignore the text colour, so both means agree to within 1 per
    // channel. Two blank pictures agree too, at zero, so callers also check width or colour.
    const auto usual = draw(text, {}).meanInkColour();
    const auto red = draw(text, {false, true}).meanInkColour();
    for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(usual[c], red[c], 1) << text << ", channel " << c;
}

const char* const kGrinningFace = "\xF0\x9F\x98\x80";
const char* const kThumbsUp = "\xF0\x9F\x91\x8D";
const char* const kThumbsUpMediumSkin = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
const char* const kFlagJapan = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";
const char* const kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
const char* const kRedHeart = "\xE2\x9D\xA4\xEF\xB8\x8F";
const char* const kKa = "\xE0\xA4\x95";                              // क
const char* const kKi = "\xE0\xA4\x95\xE0\xA4\xBF";                  // कि
const char* const kShin = "\xD7\xA9";                                // ש
const char* const kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";      // שלום
const char* const kACircumflexTilde = "\xE1\xBA\xAA";                // Ẫ
const char* const kACircumflexTildeMarks = "A\xCC\x82\xCC\x83";      // A + U+0302 + U+0303
const char* const kAmid = "ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd";  // ab שלום cd

}  // namespace

InkPicture::InkPicture(int width, int height, const std::uint8_t* rgba,
                       std::array<std::uint8_t, 3> background, bool bottomUp)
    : _width(width), _height(height) {
    _ink.resize(static_cast<std::size_t>(width) * height);
    _rgb.resize(_ink.size());
    for (int y = 0; y < height; ++y) {
        const int row = bottomUp ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(row) * width + x) * 4;
            // The largest channel difference, not the sum, keeps ink within 0 to 255; alpha is
            // left out. Over a background of 128, 128, 128 a pixel of 255, 128, 100 has ink 127.
            int ink = 0;
            for (int i = 0; i < 3; ++i)
                ink = std::max(ink, std::abs(p[i] - background[static_cast<std::size_t>(i)]));
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            _ink[at] = ink;
            _rgb[at] = {p[0], p[1], p[2]};
        }
    }
}

long InkPicture::inkSum() const {
    long sum = 0;
    for (const int ink : _ink) sum += ink;
    return sum;
}

// Rows are scanned from the top, so the first inked row fixes the top and the latest one the
// bottom, while left and right need a minimum and a maximum. With no ink all four stay -1.
std::array<int, 4> InkPicture::inkBox() const {
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            if (ink(x, y) < kInkThreshold) continue;
            if (box[0] < 0 || x < box[0]) box[0] = x;
            if (box[1] < 0) box[1] = y;
            box[2] = std::max(box[2], x);
            box[3] = y;
        }
    }
    return box;
}

int InkPicture::inkWidth() const {
    const auto box = inkBox();
    return box[0] < 0 ? 0 : box[2] - box[0] + 1;
}

bool InkPicture::coloured() const {
    for (std::size_t i = 0; i < _rgb.size(); ++i) {
        // A pixel of 200, 120, 130 spreads 80 and counts; any grey spreads 0. Plain text drawn in
        // red would count as well.
        const auto& c = _rgb[i];
        if (_ink[i] >= kInkThreshold &&
            std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > kColourSpread)
            return true;
    }
    return false;
}

std::array<double, 3> InkPicture::meanInkColour() const {
    std::array<double, 3> sum = {0, 0, 0};
    long count = 0;
    for (std::size_t i = 0; i < _rgb.size(); ++i) {
        if (_ink[i] < kInkThreshold) continue;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += _rgb[i][c];
        ++count;
    }
    // A blank picture divides by 1 and gives zeros, not NaN.
    for (double& channel : sum) channel /= std::max(count, 1L);
    return sum;
}

// The threshold only sets the box: fainter pixels inside it keep their exact ink, those outside it
// are dropped. No ink gives an empty list.
std::vector<int> InkPicture::inkedPixels() const {
    const auto box = inkBox();
    std::vector<int> pixels;
    if (box[0] < 0) return pixels;
    for (int y = box[1]; y <= box[3]; ++y) {
        for (int x = box[0]; x <= box[2]; ++x) pixels.push_back(ink(x, y));
    }
    return pixels;
}

// Scores each overlapping shift that keeps the part's ink box inside the whole. With the part's
// box at x 2 to 5 and the whole's at 10 to 20, dx runs from 5, where column 5 lands on 10, to 18,
// where column 2 lands on 20. Equal scores keep the smallest dy, then the smallest dx. If either
// picture is blank, the shift is zero.
Shift whereDrawn(const InkPicture& part, const InkPicture& whole) {
    const auto box = part.inkBox();
    const auto in = whole.inkBox();
    Shift best;
    long bestScore = -1;
    if (box[0] < 0 || in[0] < 0) return best;
    // The shifts that lay some of the part's ink box on the whole's.
    for (int dy = in[1] - box[3]; dy <= in[3] - box[1]; ++dy) {
        if (box[1] + dy < 0 || box[3] + dy >= whole.height()) continue;
        for (int dx = in[0] - box[2]; dx <= in[2] - box[0]; ++dx) {
            // ink() does not check its range, so a shift that takes the box past an edge must be
            // skipped before scoring.
            if (box[0] + dx < 0 || box[2] + dx >= whole.width()) continue;
            // Taking the weaker ink of each pair credits only what both pictures share: 200 over
            // 50 adds 50. Other ink in the whole costs nothing, so a letter can be found inside a
            // word.
            long score = 0;
            for (int y = box[1]; y <= box[3]; ++y) {
                for (int x = box[0]; x <= box[2]; ++x)
                    score += std::min(part.ink(x, y), whole.ink(x + dx, y + dy));
            }
            if (score > bestScore) {
                bestScore = score;
                best = {dx, dy};
            }
        }
    }
    return best;
}

const std::vector<ShapedTextRow>& shapedTextRows() {
    // Built on the first call and shared afterwards; the lambdas capture nothing, so the same rows
    // serve any drawer. A failed ASSERT leaves only its row's lambda, not the test that called it.
    static const std::vector<ShapedTextRow> rows = {
        {"the flag and the family: one glyph each, in colour",
         [](const TextDrawer& draw) {
             // The width of one emoji is the measure: if it is 40, a sequence must be 21 to 50
             // wide, and two such glyphs side by side would be about 80.
             const int one = draw(kGrinningFace, {}).inkWidth();
             ASSERT_GT(one, 0);
             for (const char* sequence : {kFlagJapan, kFamily}) {
                 const InkPicture picture = draw(sequence, {});
                 expectOwnColours(draw, sequence);
                 EXPECT_GT(picture.inkWidth(), one / 2) << sequence;
                 EXPECT_LE(picture.inkWidth(), one * 5 / 4) << sequence;
             }
             EXPECT_TRUE(draw(kFlagJapan, {}).coloured());
         }},
        {"a thumb of medium skin: one glyph, not a thumb and a square",
         [](const TextDrawer& draw) {
             const InkPicture thumb = draw(kThumbsUp, {});
             const InkPicture toned = draw(kThumbsUpMediumSkin, {});
             EXPECT_TRUE(toned.coloured());
             expectOwnColours(draw, kThumbsUpMediumSkin);
             EXPECT_LE(toned.inkWidth(), thumb.inkWidth() * 5 / 4);
             // Its own colour, not the thumb's.
             const auto a = thumb.meanInkColour();
             const auto b = toned.meanInkColour();
             EXPECT_GT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 30);
         }},
        {"a red heart and a grinning face: in colour",
         [](const TextDrawer& draw) {
             for (const char* emoji : {kRedHeart, kGrinningFace}) {
                 EXPECT_TRUE(draw(emoji, {}).coloured()) << emoji;
                 expectOwnColours(draw, emoji);
             }
         }},
        {"Devanagari: the vowel sign i before its consonant",
         [](const TextDrawer& draw) {
             const InkPicture consonant = draw(kKa, {});
             const InkPicture syllable = draw(kKi, {});
             // Finds the bare consonant inside the syllable. If its box starts at 4 and dx is 9,
             // it starts at 13 there; a syllable starting at 4 passes, since 13 exceeds 6.
             const Shift at = whereDrawn(consonant, syllable);
             // The sign's ink lies left of the consonant's.
             EXPECT_GT(consonant.inkBox()[0] + at.dx, syllable.inkBox()[0] + 2);
         }},
        {"Hebrew: the first letter at the right",
         [](const TextDrawer& draw) {
             const InkPicture letter = draw(kShin, {});
             const InkPicture word = draw(kShalom, {});
             const Shift at = whereDrawn(letter, word);
             EXPECT_NEAR(letter.inkBox()[2] + at.dx, word.inkBox()[2], 2);
             EXPECT_GT(letter.inkBox()[0] + at.dx, word.inkBox()[0] + letter.inkWidth());
         }},
        {"Hebrew amid English: the Hebrew word read from the right, in its place among the others",
         [](const TextDrawer& draw) {
             const InkPicture line = draw(kAmid, {});
             const InkPicture before = draw("ab", {});
             const InkPicture letter = draw(kShin, {});
             const InkPicture after = draw("cd", {});
             const int beforeRight = before.inkBox()[2] + whereDrawn(before, line).dx;
             const int letterLeft = letter.inkBox()[0] + whereDrawn(letter, line).dx;
             const int letterRight = letter.inkBox()[2] + whereDrawn(letter, line).dx;
             const int afterLeft = after.inkBox()[0] + whereDrawn(after, line).dx;
             // Both order checks would also pass for a Hebrew word drawn left to right. The
             // comparison of gaps below tells the two apart, as the word's other letters would
             // then widen the gap after the first one.
             EXPECT_LT(beforeRight, letterLeft);
             EXPECT_LT(letterRight, afterLeft);
             // The word's first letter ends it, next to the English that follows.
             EXPECT_LT(afterLeft - letterRight, letterLeft - beforeRight);
         }},
        {"a capital with a circumflex and a tilde, a vowel sign before its consonant: all of it inside the "
         "picture",
         [](const TextDrawer& draw) {
             for (const char* text : {kACircumflexTilde, kKi}) {
                 const InkPicture tight = draw(text, {});
                 const InkPicture roomy = draw(text, {true, false});
                 ASSERT_GT(roomy.inkSum(), 0) << text;
                 // Ink cut off by the tight box would change its pixel list, while extra room only
                 // moves the ink.
                 EXPECT_EQ(tight.inkedPixels(), roomy.inkedPixels()) << text;
             }
         }},
        {"a capital with its circumflex and tilde as marks of their own: drawn as the one character",
         [](const TextDrawer& draw) {
             const InkPicture one = draw(kACircumflexTilde, {});
             ASSERT_GT(one.inkSum(), 0);
             EXPECT_EQ(draw(kACircumflexTildeMarks, {}).inkedPixels(), one.inkedPixels());
         }},
        {"a missing character: the box only where no installed font has it",
         [](const TextDrawer& draw) {
             // U+0378 and U+0379 are no characters at all.
             const InkPicture box = draw("\xCD\xB8", {});
             EXPECT_GT(box.inkSum(), 0);
             // Two code points without a character must give the same picture, which makes it the
             // box to compare with.
             EXPECT_EQ(draw("\xCD\xB9", {}).inkedPixels(), box.inkedPixels());
             // A game controller, a Thai letter, an ideograph: each from a font that has it.
             for (const char* found : {"\xF0\x9F\x8E\xAE", "\xE0\xB8\x81", "\xE4\xBD\xA0"}) {
                 const InkPicture picture = draw(found, {});
                 EXPECT_GT(picture.inkSum(), 0) << found;
                 EXPECT_NE(picture.inkedPixels(), box.inkedPixels()) << found;
             }
         }},
    };
    return rows;
}

}  // namespace fern_test
