#include "host/views/TextRenderer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/input/TextUnits.h"
#include "support/ProcessThreads.h"
#include "support/TextRuns.h"
#include "support/TimeAllowance.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

using Placement = host::TextRenderer::VerticalPlacement;

// What `text` draws in a box of `width` x `height` pixels at two pixels a point: the box's pixels, and
// where a caret after it goes.
std::vector<std::uint8_t> drawn(const std::string& text, const host::TextRenderer::Style& style, int width,
                                int height, host::TextRenderer::Caret* caret = nullptr) {
    host::TextRenderer::Picture picture;
    host::TextRenderer::shared().draw(text, style, width, height, 2, picture);
    if (caret) *caret = picture.caret;
    std::vector<std::uint8_t> box(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row =
            picture.pixels.data() +
            (static_cast<std::size_t>(y + picture.boxTop) * picture.width + picture.boxLeft) * 4;
        std::copy(row, row + width * 4, box.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
    }
    return box;
}

// Where a caret after `text` goes.
host::TextRenderer::Caret caretAfter(const std::string& text, const host::TextRenderer::Style& style,
                                     int width, int height) {
    host::TextRenderer::Caret caret;
    drawn(text, style, width, height, &caret);
    return caret;
}

// Starting the fonts reads the machine's font configuration, tens of milliseconds: made beforehand on a
// worker, the renderer costs the thread that first draws text nothing of it.
TEST(TextRenderer, MadeBeforehandOnAWorkerItCostsTheFirstTextNothingOfTheFontsStart) {
    const std::set<pid_t> threads = fern_test::threadIds();
    host::TextRenderer::prepareInBackground();
    ASSERT_TRUE(fern_test::waitForThreadsStartedSince(threads)) << "the fonts' worker still runs";
    const double before = threadSeconds();
    host::TextRenderer& renderer = host::TextRenderer::shared();
    EXPECT_LT(threadSeconds() - before, fern_test::timeAllowed(0.002));
    EXPECT_GT(renderer.measure("Done", host::Font::systemFont(17), 0, false, 0, 2).width, 0);
}

// What a box shows of its text, against the same lines drawn from the top of a box tall enough for all
// of them and cut to the box's height.
TEST(TextRenderer, ABoxShowsItsLinesFromTheTopAsFarAsItReaches) {
    const host::Font font = host::Font::systemFont(13);
    const host::TextRenderer::Caret one =
        caretAfter("X", {font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false}, 200, 200);
    const double letter = one.x;
    ASSERT_EQ(letter, std::floor(letter)) << "letters a whole number of pixels wide";
    const int lineHeight = static_cast<int>(one.height);
    struct Case {
        const char* what;
        const char* text;
        double letters;  // the box's width, in letters
        double lines;    // its height, in lines
        bool wraps;
        Placement placement;
        const char* shows;  // the lines it shows
    };
    const Case cases[] = {
        {"a last line partly in the box", "X\nX", 4, 1.5, false, Placement::Top, "X\nX"},
        {"a line that fills a wrapping box exactly", "XXXXXX", 3, 3, true, Placement::Top, "XXX\nXXX"},
        {"over-long text placed in the middle", "X\nX\nX\nX", 4, 1.5, false, Placement::Center, "X\nX"},
        {"over-long text placed at the bottom", "X\nX\nX\nX", 4, 1.5, false, Placement::Bottom, "X\nX"},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(c.letters * letter);
        const int height = static_cast<int>(c.lines * lineHeight);
        const std::vector<std::uint8_t> shown = drawn(
            c.text, {font, {0, 0, 0, 1}, host::TextAlignment::Natural, c.placement, c.wraps}, width, height);
        std::vector<std::uint8_t> whole =
            drawn(c.shows, {font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false}, width,
                  8 * lineHeight);
        whole.resize(shown.size());
        EXPECT_TRUE(shown == whole) << c.what;
    }
}

long ink(const std::vector<std::uint8_t>& pixels) {
    long sum = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) sum += pixels[i];
    return sum;
}

std::string repeated(const std::string& pattern, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += pattern;
    return text;
}

// Characters that take no room pile up over one letter. Each combining acute is laid out as a glyph of
// the pile, up to the first 30 of them at one place; past those a place keeps nothing more, of whatever
// kind, however many there are, until a letter that takes room begins a new place.
TEST(TextRenderer, APlaceKeepsItsFirstThirtyCharactersThatTakeNoRoomOfWhateverKind) {
    const host::TextRenderer::Style style{
        host::Font::systemFont(13), {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Center, false};
    const std::string acute = "\xCC\x81";
    for (const std::size_t copies : {1u, 2u, 16u, 29u, 30u, 31u, 5000u}) {
        const auto layout =
            host::TextRenderer::shared().layoutInBox("x" + repeated(acute, copies), style, 60, 40, 2);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->glyphs().size(), 1 + std::min<std::size_t>(copies, 30)) << copies << " copies";
    }
    const std::string pile = "a" + repeated(acute, 30);
    const std::vector<std::uint8_t> full = drawn(pile, style, 60, 40);
    EXPECT_TRUE(drawn("a" + repeated(acute, 1u << 19), style, 60, 40) == full);
    // Other marks and joiners after the first 30 add nothing.
    std::string others;
    for (const fern_test::TakesNoRoom& run : fern_test::runsThatTakeNoRoom()) others += run.cycle;
    EXPECT_TRUE(drawn(pile + repeated(others, 200), style, 60, 40) == full);
    // A letter that takes room begins a new place, which keeps its own.
    const std::vector<std::uint8_t> two = drawn(pile + "b" + repeated(acute, 30), style, 80, 40);
    EXPECT_TRUE(drawn(pile + repeated(others, 200) + "b" + repeated(acute, 5000), style, 80, 40) == two);
    EXPECT_FALSE(drawn(pile + "b", style, 80, 40) == two);
}

// Cut text: the last line laid out breaks where a line would break, and a box that truncates its tail
// ends cut text in an ellipsis, as the platform's labels do: a line cut at the box's edge loses letters
// until the ellipsis fits; the last line that fits whole, when text is left over, ends in it.
TEST(TextRenderer, CutTextBreaksItsLastLineAtAWordAndEndsInAnEllipsisWhenTruncated) {
    const host::Font font = host::Font::systemFont(13);
    const host::TextRenderer::Style plain{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    auto widthOf = [&](const std::string& text) {
        return static_cast<int>(std::ceil(caretAfter(text, plain, 4000, 100).x));
    };
    const int line = static_cast<int>(caretAfter("X", plain, 100, 100).height);
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string news = "Line 10 of the news: more levels to play";
    struct Case {
        const char* what;
        std::string text;
        std::string fits;  // the box holds its width, and no more
        bool wraps;
        bool truncates;
        int lines;          // the box's height, in lines; 0 for one and a half
        std::string shows;  // empty: the longest beginning of the text that fits with an ellipsis after it
    };
    const Case cases[] = {
        {"wrapped, cut after the first line", news, "Line 10 of the news: more lev", true, true, 1,
         "Line 10 of the news: more" + ellipsis},
        {"wrapped, in one and a half lines", news, "Line 10 of the news: more lev", true, true, 0,
         "Line 10 of the news: more" + ellipsis},
        {"wrapped, two lines of three", "XXXX XXXX XXXX XXXX XXXX XXXX", "XXXX XXXX XX", true, true, 2,
         "XXXX XXXX\nXXXX XXXX" + ellipsis},
        {"wrapped, not truncated", news, "Line 10 of the news: more lev", true, false, 1,
         "Line 10 of the news: more"},
        {"lines that end at line feeds", "first\nsecond\nthird", "first second third", false, true, 2,
         "first\nsecond" + ellipsis},
        {"one line cut at the box's edge", news, "Line 10 of the news: more lev", false, true, 1, ""},
        {"text that fits", "Line 10 of the news", "Line 10 of the news", true, true, 1,
         "Line 10 of the news"},
    };
    for (const Case& c : cases) {
        const host::TextRenderer::Style style{font,           {0, 0, 0, 1}, host::TextAlignment::Natural,
                                              Placement::Top, c.wraps,      c.truncates};
        const int width = widthOf(c.fits) + 1;
        const int height = c.lines == 0 ? line * 3 / 2 : line * c.lines;
        std::string shows = c.shows;
        for (std::size_t length = c.text.size(); shows.empty() && length > 0; --length) {
            const std::string beginning = c.text.substr(0, length) + ellipsis;
            if (c.text[length - 1] != ' ' && widthOf(beginning) <= width) shows = beginning;
        }
        ASSERT_LE(widthOf(shows.substr(0, shows.find('\n'))), width) << c.what;
        EXPECT_TRUE(drawn(c.text, style, width, height) == drawn(shows, plain, width, height)) << c.what;
    }
    // A word that ends at the box's edge stays there: the space after it still breaks the line.
    const host::TextRenderer::Style wrapping{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, true};
    const int edge = widthOf("XX XX");
    EXPECT_TRUE(drawn("XX XX XX XX", wrapping, edge, 2 * line) ==
                drawn("XX XX\nXX XX", plain, edge, 2 * line));
}

// A line wraps where Unicode allows a line break, not at every word boundary: where ": more" reaches the
// box's edge, the colon stays with the word before it.
TEST(TextRenderer, ALineWrapsOnlyWhereALineMayBreak) {
    const host::Font font = host::Font::systemFont(13);
    const host::TextRenderer::Style plain{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    host::TextRenderer::Style wrapping = plain;
    wrapping.wraps = true;
    const int width = static_cast<int>(std::ceil(caretAfter("Line 10 of the news", plain, 4000, 100).x)) + 1;
    const int height = 2 * static_cast<int>(caretAfter("X", plain, 100, 100).height);
    EXPECT_TRUE(drawn("Line 10 of the news: more", wrapping, width, height) ==
                drawn("Line 10 of the\nnews: more", plain, width, height));
}

// Cut text that reads right to left ends at its left, and so its ellipsis is there.
TEST(TextRenderer, ACutRightToLeftLineEndsInItsEllipsisAtItsLeft) {
    const host::TextRenderer::Style style{
        host::Font::systemFont(13), {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false, true};
    const auto ellipsis = host::TextRenderer::shared().layoutInBox("\xE2\x80\xA6", style, 100, 40, 2);
    ASSERT_TRUE(ellipsis);
    ASSERT_EQ(ellipsis->glyphs().size(), 1u);
    const unsigned dots = ellipsis->glyphs()[0].index;
    for (const char* text : {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
                             "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",  // שלום עולם שלום
                             "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9"
                             "\xD8\xA7\xD9\x84\xD9\x85"}) {  // مرحبا بالعالم
        const auto layout = host::TextRenderer::shared().layoutInBox(text, style, 80, 40, 2);
        ASSERT_TRUE(layout);
        ASSERT_EQ(layout->lines().size(), 1u) << text;
        const host::TextLayout::Line& line = layout->lines()[0];
        ASSERT_TRUE(line.cut && line.rightToLeft && line.end - line.begin > 2) << text;
        EXPECT_EQ(layout->glyphs()[line.begin].index, dots) << text;
        EXPECT_NE(layout->glyphs()[line.end - 1].index, dots) << text;
    }
}

// Letters the font lacks come from the first font of fontconfig's fallback list that has them: an emoji
// in its own colours, marks of Thai and Devanagari over their letters, none of them the box drawn for a
// character no font has.
TEST(TextRenderer, LettersTheFontLacksComeFromAFallbackThatHasThem) {
    const host::TextRenderer::Style style{
        host::Font::systemFont(17), {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Center, false};
    const std::string missing = "\xCD\xB8";  // U+0378, no character
    const struct {
        const char* what;
        std::string base;
        std::string added;
    } cases[] = {
        {"thumbs up", "", "\xF0\x9F\x91\x8D"},
        {"skin tone", "\xF0\x9F\x91\x8D", "\xF0\x9F\x8F\xBD"},
        {"flag", "", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},
        {"Thai tone mark", "\xE0\xB8\x81", "\xE0\xB9\x88"},
        {"Devanagari vowel sign", "\xE0\xA4\x95", "\xE0\xA5\x81"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> base = drawn(c.base, style, 200, 60);
        const std::vector<std::uint8_t> shown = drawn(c.base + c.added, style, 200, 60);
        EXPECT_GT(ink(shown), ink(base)) << c.what;
        EXPECT_FALSE(shown == drawn(c.base + missing, style, 200, 60)) << c.what;
    }
    // The emoji's own colours, though the text is black.
    const std::vector<std::uint8_t> emoji = drawn("\xF0\x9F\x91\x8D", style, 200, 60);
    bool coloured = false;
    for (std::size_t i = 0; i < emoji.size(); i += 4) coloured = coloured || emoji[i] > emoji[i + 2] + 100;
    EXPECT_TRUE(coloured);
}

// An emoji comes from a face of colour bitmaps, scaled from the size it has to the text's: its ink fits
// in the height of the line it is in.
TEST(TextRenderer, AnEmojiIsScaledToTheLineItIsIn) {
    for (const double points : {9.0, 17.0, 40.0}) {
        const host::TextRenderer::Style style{host::Font::systemFont(points),
                                              {0, 0, 0, 1},
                                              host::TextAlignment::Natural,
                                              Placement::Top,
                                              false};
        host::TextRenderer::Picture picture;
        host::TextRenderer::shared().draw("\xF0\x9F\x98\x80", style, 400, 200, 2, picture);
        int top = -1, bottom = -1;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (picture.pixels[(static_cast<std::size_t>(y) * picture.width + x) * 4 + 3] == 0) continue;
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
        ASSERT_GE(top, 0) << points;
        EXPECT_LE(bottom - top + 1, std::ceil(picture.caret.height)) << points;
        EXPECT_GE(bottom - top + 1, picture.caret.height * 3 / 4) << points;
    }
}

// A line as the screen draws it: the layout's own line height, and the lines of a wrapped text counted
// up to a limit.
TEST(TextRenderer, LinesAreCountedAsTheScreenDrawsThem) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const host::Font font = host::Font::systemFont(13);
    const host::TextRenderer::Caret caret =
        caretAfter("X", {font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false}, 100, 100);
    EXPECT_EQ(renderer.lineHeight(font, 2), caret.height / 2);
    const double word = renderer.measure("XXXX", font, 0, false, 0, 2).width;
    auto lines = [&](const std::string& text, double width, std::size_t maxLines) -> std::size_t {
        const host::TextRenderer::Style style{
            font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, true, false, maxLines};
        const auto layout = renderer.layoutInBox(text, style, static_cast<int>(width * 2), 10000, 2);
        return layout ? layout->lines().size() : 0;
    };
    EXPECT_EQ(lines("XXXX XXXX XXXX", word + 1, 0), 3u);
    EXPECT_EQ(lines("XXXX XXXX XXXX", word + 1, 2), 2u);
    EXPECT_EQ(lines("XXXX\n\nXXXX", 100, 0), 3u);
    // Every way a line or paragraph ends.
    EXPECT_EQ(lines("a\r\nb\rc\xE2\x80\xA8"
                    "d\xE2\x80\xA9"
                    "e\xC2\x85"
                    "f",
                    100, 0),
              6u);
}

// A paragraph that reads right to left starts at the right of a box of natural alignment, and so does a
// caret before it; one that reads left to right at its left.
TEST(TextRenderer, NaturalAlignmentFollowsTheParagraphsDirection) {
    const host::TextRenderer::Style style{
        host::Font::systemFont(17), {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    const int width = 400;
    for (const auto& [text, fromRight] :
         {std::pair<std::string, bool>{"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true},
          {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc", true},
          {"abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", false}}) {
        host::TextRenderer::Caret caret;
        const std::vector<std::uint8_t> pixels = drawn(text, style, width, 60, &caret);
        int left = width, right = -1;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_GE(right, 0) << text;
        EXPECT_EQ(right > width - 10, fromRight) << text;
        EXPECT_EQ(left < 10, !fromRight) << text;
        EXPECT_NEAR(caret.start, fromRight ? width : 0, 1) << text;
    }
}

// Text whose parts a tab parts: each part drawn alone where the line's tab stops put it, the stops every
// 28 points (56 pixels at two a point) from the line's start, its right end when the line reads right to
// left; the line aligned in a box of `width` x `height` pixels and drawn from its top, as drawn() draws.
std::vector<std::uint8_t> drawnAtStops(const std::vector<std::string>& parts, const host::Font& font,
                                       bool rightToLeft, host::TextAlignment alignment, int width,
                                       int height) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const int pixelSize = static_cast<int>(std::lround(font.pointSize * 2));
    const double stop = 56;
    std::vector<std::shared_ptr<const host::TextLayout>> layouts;
    std::vector<double> starts;
    double pen = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) pen = (std::floor(pen / stop) + 1) * stop;
        layouts.push_back(renderer.layout(parts[i], font, pixelSize, 0, 0));
        starts.push_back(pen);
        pen += layouts.back() ? layouts.back()->width() : 0;
    }
    if (alignment == host::TextAlignment::Natural)
        alignment = rightToLeft ? host::TextAlignment::Right : host::TextAlignment::Left;
    double lineLeft = 0;
    if (alignment == host::TextAlignment::Center) lineLeft = std::floor((width - pen) / 2);
    if (alignment == host::TextAlignment::Right) lineLeft = width - pen;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!layouts[i] || layouts[i]->lines().empty()) continue;
        const double partWidth = layouts[i]->width();
        const double left = rightToLeft ? lineLeft + pen - starts[i] - partWidth : lineLeft + starts[i];
        renderer.draw(*layouts[i], {left, 0, partWidth, host::TextAlignment::Left}, {0, 0, 0, 1}, {}, width,
                      height, pixels.data());
    }
    return pixels;
}

// A tab separates segments, as the bidirectional algorithm has it: the text on either side of it is
// ordered apart, so two right-to-left words either side of one, in a left-to-right paragraph, come in
// the order they are read, the second from the tab stop after the first.
TEST(TextRenderer, ATabOrdersTheTextOnEitherSideOfItApart) {
    const host::Font font = host::Font::systemFont(17);
    const host::TextRenderer::Style style{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string world = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string leftToRightMark = "\xE2\x80\x8E";
    EXPECT_TRUE(drawn("abc: " + peace + "\t" + world, style, 300, 60) ==
                drawnAtStops({"abc: " + peace, world}, font, false, host::TextAlignment::Left, 300, 60));
    EXPECT_FALSE(drawn("abc: " + peace + leftToRightMark + world, style, 300, 60) ==
                 drawn("abc: " + world + leftToRightMark + peace, style, 300, 60));
}

// A tab shows nothing and takes the room up to the next tab stop, counted from the line's start in its
// paragraph's direction; the line, tabs and all, is then aligned as a whole. Two tabs in a row take a
// stop each.
TEST(TextRenderer, ATabReachesTheNextStopFromTheLinesStart) {
    const host::Font font = host::Font::systemFont(17);
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const std::string world = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> parts;
        bool rightToLeft;
        host::TextAlignment alignment;
    } cases[] = {
        {"words apart", "abc:\tdef\tghi", {"abc:", "def", "ghi"}, false, host::TextAlignment::Natural},
        {"two tabs in a row", "a\t\tb", {"a", "", "b"}, false, host::TextAlignment::Natural},
        {"Hebrew words", peace + "\t" + world, {peace, world}, true, host::TextAlignment::Natural},
        {"a right-to-left paragraph",
         peace + "\tabc 12\t" + world,
         {peace, "abc 12", world},
         true,
         host::TextAlignment::Natural},
        {"centred", "abc:\tdef", {"abc:", "def"}, false, host::TextAlignment::Center},
        {"right-aligned", "abc:\tdef", {"abc:", "def"}, false, host::TextAlignment::Right},
        {"right to left, left-aligned",
         peace + "\t" + world,
         {peace, world},
         true,
         host::TextAlignment::Left},
    };
    for (const auto& c : cases) {
        const host::TextRenderer::Style style{font, {0, 0, 0, 1}, c.alignment, Placement::Top, false};
        const std::vector<std::uint8_t> shown = drawn(c.text, style, 400, 60);
        EXPECT_GT(ink(shown), 0) << c.what;
        EXPECT_TRUE(shown == drawnAtStops(c.parts, font, c.rightToLeft, c.alignment, 400, 60)) << c.what;
    }
    // A measure holds the tabs' room; where a line wraps at a tab, the tab hangs past its end and the
    // next line starts at the box's edge.
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const auto abc = renderer.layout("abc:", font, 34, 0, 0);
    const auto def = renderer.layout("def", font, 34, 0, 0);
    ASSERT_TRUE(abc && def);
    const double stop = (std::floor(abc->width() / 56) + 1) * 56;
    EXPECT_EQ(renderer.measure("abc:\tdef", font, 0, false, 0, 2).width,
              std::ceil((stop + def->width()) / 2));
    const host::TextRenderer::Style wrapping{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, true};
    const host::TextRenderer::Style plain{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    const int narrow = static_cast<int>(stop + def->width()) - 1;
    EXPECT_TRUE(drawn("abc:\tdef", wrapping, narrow, 100) == drawn("abc:\ndef", plain, narrow, 100));
    // A line cut past a tab ends in "…" after the text at the stop.
    const host::TextRenderer::Style truncating{font,           {0, 0, 0, 1}, host::TextAlignment::Natural,
                                               Placement::Top, false,        true};
    const auto cut = renderer.layout("def\xE2\x80\xA6", font, 34, 0, 0);
    ASSERT_TRUE(cut);
    const int cutWidth = static_cast<int>(stop + cut->width());
    EXPECT_TRUE(
        drawn("abc:\tdefghijklm", truncating, cutWidth, 60) ==
        drawnAtStops({"abc:", "def\xE2\x80\xA6"}, font, false, host::TextAlignment::Left, cutWidth, 60));
    // However many tabs there are in a row, each takes a stop: here of 28 pixels, a bitmap's.
    const auto b = renderer.layout("b", font, 34, 0, 0);
    const auto tabbed = renderer.layout("a" + repeated("\t", 40) + "b", font, 34, 0, 0);
    ASSERT_TRUE(b && tabbed);
    EXPECT_EQ(tabbed->width(), 40 * 28 + b->width());
}

// Spaces and tabs where a line wraps hang past its end, however many there are (more than are shaped at
// once, too), and the next line starts with what follows them; at the end of a paragraph they are kept
// as far as the line holds them, and so do not push a centred line out of its place.
TEST(TextRenderer, SpacesAndTabsHangPastTheEndOfAWrappedLine) {
    const host::Font font = host::Font::systemFont(13);
    const host::TextRenderer::Style wrapping{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, true};
    host::TextRenderer::Style centred = wrapping;
    centred.alignment = host::TextAlignment::Center;
    const host::TextRenderer::Style plain{
        font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false};
    host::TextRenderer::Style plainCentred = plain;
    plainCentred.alignment = host::TextAlignment::Center;
    // Room in the box for each space and tab, to find where the line after them starts.
    const std::string spaces = repeated(" ", 3000);
    const std::string tabs = repeated("\t", 3000);
    const auto abc = host::TextRenderer::shared().layout("abc:", font, 26, 0, 0);
    ASSERT_TRUE(abc);
    // Wider than "abc:", narrower than the tab stop after it.
    const int narrow = static_cast<int>(abc->width()) + 2;
    ASSERT_LT(narrow, (std::floor(abc->width() / 56) + 1) * 56);
    const struct {
        const char* what;
        std::string text;
        const host::TextRenderer::Style& style;
        int width;
        std::string shows;
        const host::TextRenderer::Style& shownAs;
    } cases[] = {
        {"spaces at a wrap", "abc" + spaces + "def", wrapping, 400, "abc\ndef", plain},
        {"tabs at a wrap", "abc" + tabs + "def", wrapping, 400, "abc\ndef", plain},
        {"spaces ending a centred paragraph", "abc:" + repeated(" ", 40), centred, 100, "abc:", plainCentred},
        {"a tab ending a centred paragraph", "abc:\t", centred, narrow, "abc:", plainCentred},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(drawn(c.text, c.style, c.width, 300) == drawn(c.shows, c.shownAs, c.width, 300))
            << c.what;
}

// Sizes that no canvas holds, NaN and negative ones, are refused at once by every way in, before
// anything is worked out from them; the sizes of a usual text are drawn.
TEST(TextRenderer, SizesNoCanvasHoldsAreRefusedAtOnce) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const std::string text = "Hello \xF0\x9F\x98\x80";
    const host::Font usual = host::Font::systemFont(17);
    const double infinity = INFINITY;
    const double nan = NAN;
    const std::size_t layoutsBefore = renderer.layoutsMade();
    const double start = threadSeconds();
    for (const double points : {4e7, 1e30, infinity, nan, -17.0}) {
        const host::Font font = host::Font::systemFont(points);
        const host::TextRenderer::Style style{font, {0, 0, 0, 1}};
        EXPECT_EQ(renderer.measure(text, font, 0, false, 0, 2).width, 0) << points;
        EXPECT_EQ(renderer.lineHeight(font, 2), 0) << points;
        EXPECT_FALSE(renderer.layoutInBox(text, style, 100, 100, 2)) << points;
        EXPECT_EQ(ink(drawn(text, style, 100, 100)), 0) << points;
    }
    for (const int pixels : {40000000, -34})
        EXPECT_FALSE(renderer.layout(text, usual, pixels, 0, 0)) << pixels;
    for (const double width : {4294967296.0, infinity, nan}) {
        EXPECT_FALSE(renderer.layout(text, usual, 34, width, 0)) << width;
        EXPECT_EQ(renderer.measure(text, usual, width, true, 0, 2).width, 0) << width;
    }
    host::TextRenderer::Picture picture;
    renderer.draw(text, {usual, {0, 0, 0, 1}}, INT32_MAX, INT32_MAX, 2, picture);
    EXPECT_TRUE(picture.pixels.empty());
    EXPECT_EQ(renderer.layoutsMade(), layoutsBefore) << "nothing is laid out";
    const auto layout = renderer.layout(text, usual, 34, 0, 0);
    ASSERT_TRUE(layout);
    const host::TextRenderer::Placement placement{10, 10, 200, host::TextAlignment::Left};
    std::vector<std::uint8_t> pixels(220 * 60 * 4);
    for (const double stroke : {1e10, infinity, 20000.0, nan}) {
        const host::TextRenderer::Bounds bounds = renderer.inkBounds(*layout, placement, stroke);
        EXPECT_LE(bounds.right, bounds.left) << stroke;
        renderer.draw(*layout, placement, {0, 0, 1, 1}, {{1, 0, 0, 1}, stroke}, 220, 60, pixels.data());
        EXPECT_EQ(ink(pixels), 0) << stroke;
    }
    EXPECT_LT(threadSeconds() - start, fern_test::timeAllowed(0.1));
    renderer.draw(*layout, placement, {0, 0, 1, 1}, {{1, 0, 0, 1}, 4}, 220, 60, pixels.data());
    EXPECT_GT(ink(pixels), 0);
}

// A stroke of a negative width, however wide, is none; one wider than the letters are tall is drawn round
// them, as far out as half its width, with the fill over it.
TEST(TextRenderer, AStrokeIsDrawnAtAnyWidthACanvasHoldsAndANegativeOneIsNone) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const auto layout = renderer.layout("Hi", host::Font::systemFont(17), 20, 0, 0);
    ASSERT_TRUE(layout);
    const int side = 400;
    const host::TextRenderer::Placement placement{180, 180, 40, host::TextAlignment::Left};
    const auto paint = [&](double stroke) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4);
        renderer.draw(*layout, placement, {0, 0, 1, 1}, {{1, 0, 0, 1}, stroke}, side, side, pixels.data());
        return pixels;
    };
    const auto count = [](const std::vector<std::uint8_t>& pixels, int channel) {
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i + channel] > 200 && pixels[i + 3] > 200;
        return n;
    };
    const std::vector<std::uint8_t> plain = paint(0);
    ASSERT_GT(count(plain, 2), 10);
    const host::TextRenderer::Bounds ink = renderer.inkBounds(*layout, placement, 0);
    for (const double stroke : {-3.0, -1e10, -static_cast<double>(INFINITY)}) {
        EXPECT_EQ(paint(stroke), plain) << stroke;
        const host::TextRenderer::Bounds none = renderer.inkBounds(*layout, placement, stroke);
        EXPECT_EQ(std::make_tuple(none.left, none.top, none.right, none.bottom),
                  std::make_tuple(ink.left, ink.top, ink.right, ink.bottom))
            << stroke;
    }
    for (const double stroke : {21.0, 80.0, 160.0}) {
        const std::vector<std::uint8_t> stroked = paint(stroke);
        EXPECT_GT(count(stroked, 2), 10) << stroke;
        EXPECT_GT(count(stroked, 0), stroke * 10) << stroke;
        const host::TextRenderer::Bounds outlined = renderer.inkBounds(*layout, placement, stroke);
        EXPECT_NEAR(ink.left - outlined.left, stroke / 2, 2) << stroke;
        EXPECT_NEAR(outlined.bottom - ink.bottom, stroke / 2, 2) << stroke;
    }
}

// However many glyphs one drawing shows, the images of them kept stay within their budget while it is
// drawn: here, ideographs each of its own, far more than the budget holds.
TEST(TextRenderer, TheGlyphsOfOneDrawingKeepToTheirBudget) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    std::u16string ideographs;
    for (char16_t c = 0x4E00; c < 0x4E00 + 1200; ++c) ideographs += c;
    const auto layout = renderer.layout(host::toUtf8(ideographs), host::Font::systemFont(100), 200, 16000, 0);
    ASSERT_TRUE(layout);
    ASSERT_TRUE(layout->complete());
    // Each glyph's ink is looked at.
    const host::TextRenderer::Bounds ink =
        renderer.inkBounds(*layout, {0, 0, 16000, host::TextAlignment::Left}, 0);
    EXPECT_GT(ink.bottom, 200 * 14);
    EXPECT_LE(renderer.glyphBytes(), host::GlyphImages::kBudgetBytes);
}

// An emoji drawn at `pixelSize` pixels on its own: its image's box, the bounds of the pixels painted in
// it, and the share of the box they cover.
struct EmojiDrawn {
    host::TextRenderer::Bounds box;
    host::TextRenderer::Bounds painted;
    double covered = 0;
    int width() const { return box.right - box.left; }
    int height() const { return box.bottom - box.top; }
};
EmojiDrawn drawnEmoji(const std::string& emoji, int pixelSize) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    EmojiDrawn drawn;
    const auto layout = renderer.layout(emoji, host::Font::systemFont(17), pixelSize, 0, 0);
    if (!layout) return drawn;
    drawn.box = renderer.inkBounds(*layout, {0, 0, 0, host::TextAlignment::Left}, 0);
    const int width = drawn.width();
    const int height = drawn.height();
    if (width <= 0 || height <= 0) return drawn;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    const host::TextRenderer::Placement shifted{static_cast<double>(-drawn.box.left),
                                                static_cast<double>(-drawn.box.top), 0,
                                                host::TextAlignment::Left};
    renderer.draw(*layout, shifted, {0, 0, 0, 1}, {}, width, height, pixels.data());
    host::TextRenderer::Bounds& painted = drawn.painted;
    painted = {width, height, 0, 0};
    std::size_t count = 0;
    const std::uint8_t* alpha = pixels.data() + 3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, alpha += 4) {
            if (*alpha == 0) continue;
            ++count;
            painted.left = std::min(painted.left, x);
            painted.right = std::max(painted.right, x + 1);
            painted.top = std::min(painted.top, y);
            painted.bottom = y + 1;
        }
    }
    drawn.covered = static_cast<double>(count) / (static_cast<double>(width) * height);
    return drawn;
}

// A glyph whose image alone is larger than the budget (an emoji at 4000 pixels, some 94 MB) is drawn
// whole, as the same emoji at 400 pixels is ten times smaller, and is not kept: the images kept stay as
// they were, within the budget.
TEST(TextRenderer, AGlyphLargerThanTheBudgetIsDrawnWholeAndNotKept) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const std::string grinning = "\xF0\x9F\x98\x80";
    const EmojiDrawn small = drawnEmoji(grinning, 400);
    ASSERT_GT(small.width(), 400);
    const std::size_t kept = renderer.glyphBytes();
    const EmojiDrawn large = drawnEmoji(grinning, 4000);
    ASSERT_GT(static_cast<std::size_t>(large.width()) * large.height() * 4, host::GlyphImages::kBudgetBytes);
    EXPECT_NEAR(large.width(), small.width() * 10, small.width() / 50);
    EXPECT_NEAR(large.height(), small.height() * 10, small.height() / 50);
    // Painted where the small one is, ten times as far, and as fully.
    const int tolerance = large.width() / 100;
    EXPECT_NEAR(large.painted.left, small.painted.left * 10, tolerance);
    EXPECT_NEAR(large.painted.top, small.painted.top * 10, tolerance);
    EXPECT_NEAR(large.painted.right, small.painted.right * 10, tolerance);
    EXPECT_NEAR(large.painted.bottom, small.painted.bottom * 10, tolerance);
    EXPECT_NEAR(large.covered, small.covered, 0.02);
    EXPECT_LE(renderer.glyphBytes(), host::GlyphImages::kBudgetBytes);
    EXPECT_EQ(renderer.glyphBytes(), kept);
}

// A glyph too large to keep is drawn once by a drawing that asks where its ink lies before it paints it:
// its ink is measured, not drawn. So is a stroke many times wider than the letters, which is the letters
// grown by half its width: its ink is theirs grown so.
TEST(TextRenderer, AGlyphTooLargeToKeepIsDrawnOnceWhenItsInkIsAskedForFirst) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const host::TextRenderer::Placement placement{0, 0, 0, host::TextAlignment::Left};
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    // An emoji at 4000 pixels, some 94 MB.
    const auto emoji = renderer.layout("\xF0\x9F\x98\x80", host::Font::systemFont(17), 4000, 0, 0);
    ASSERT_TRUE(emoji);
    std::size_t drawn = renderer.glyphsDrawn();
    const host::TextRenderer::Bounds ink = renderer.inkBounds(*emoji, placement, 0);
    EXPECT_GT(ink.right - ink.left, 4000);
    EXPECT_EQ(renderer.glyphsDrawn(), drawn);
    renderer.draw(*emoji, placement, {0, 0, 0, 1}, {}, 64, 64, pixels.data());
    EXPECT_EQ(renderer.glyphsDrawn(), drawn + 1);

    // Three letters under a stroke 6000 pixels wide, the image of each some 36 MB.
    const auto letters = renderer.layout("abc", host::Font::systemFont(17), 12, 0, 0);
    ASSERT_TRUE(letters);
    const host::TextRenderer::Bounds fill = renderer.inkBounds(*letters, placement, 0);
    drawn = renderer.glyphsDrawn();
    const host::TextRenderer::Bounds stroked = renderer.inkBounds(*letters, placement, 6000);
    EXPECT_EQ(renderer.glyphsDrawn(), drawn);
    EXPECT_NEAR(fill.left - stroked.left, 3000, 1);
    EXPECT_NEAR(stroked.right - fill.right, 3000, 1);
    EXPECT_NEAR(fill.top - stroked.top, 3000, 1);
    EXPECT_NEAR(stroked.bottom - fill.bottom, 3000, 1);
    renderer.draw(*letters, placement, {0, 0, 1, 1}, {{1, 0, 0, 1}, 6000}, 64, 64, pixels.data());
    EXPECT_EQ(renderer.glyphsDrawn(), drawn + 3);
    EXPECT_LE(renderer.glyphBytes(), host::GlyphImages::kBudgetBytes);
}

}  // namespace
