#include "host/views/Label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/app/Device.h"
#include "host/views/Screen.h"
#include "host/views/TextLayout.h"
#include "host/views/TextRenderer.h"
#include "host/views/ViewCompositor.h"
#include "support/TextRuns.h"

namespace {

// Fitted to a width that holds one word a line, a label takes as many of the four lines as its limit
// lets it (0: all); a label of one line grows to the whole text's width.
TEST(Label, SizedToFitItTakesTheLinesItsLimitAllows) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const host::Font font = host::Font::systemFont(13);
    const std::string text = "XXXX XXXX XXXX XXXX";
    const double scale = host::Screen::main().scale();
    const double width = renderer.measure("XXXX", font, 0, false, 0, scale).width + 1;
    const struct {
        int limit;
        const char* drawn;
    } cases[] = {{0, "X\nX\nX\nX"}, {2, "X\nX"}, {1, "X"}};
    for (const auto& c : cases) {
        host::Label label({{5, 5}, {width, 0}});
        label.setFont(font);
        label.setNumberOfLines(c.limit);
        label.setText(text);
        label.sizeToFit();
        EXPECT_EQ(label.frame().size.height, renderer.measure(c.drawn, font, 0, false, 0, scale).height)
            << c.limit;
        const double fitted = c.limit == 1 ? renderer.measure(text, font, 0, false, 0, scale).width : width;
        EXPECT_EQ(label.frame().size.width, fitted) << c.limit;
    }
}

// A label of one line sized to fit shows its whole text as the screen draws it, at every scale a screen
// has: its glyphs' advances are whole pixels of the screen, not of a finer measure.
TEST(Label, SizedToFitOnOneLineItsTextIsNotCut) {
    for (const char* device : {"iphone5", "iphone6plus"}) {
        ASSERT_TRUE(host::Device::select(device));
        const double scale = host::Screen::main().scale();
        for (const char* text : {"98765", "12345 43210", "Leaderboard", "Александр", "iiiiiiil1", "😀 ok"}) {
            for (double points : {13.0, 17.0}) {
                host::Label label({{0, 0}, {0, 0}});
                label.setFont(host::Font::systemFont(points));
                label.setText(text);
                label.sizeToFit();
                const host::Size size = label.frame().size;
                const auto layout = host::TextRenderer::shared().layoutInBox(
                    text, host::ViewCompositor::labelStyle(label),
                    static_cast<int>(std::lround(size.width * scale)),
                    static_cast<int>(std::lround(size.height * scale)), scale);
                ASSERT_TRUE(layout) << device << " " << text;
                ASSERT_EQ(layout->lines().size(), 1u) << device << " " << text;
                EXPECT_FALSE(layout->lines()[0].cut) << device << " " << text << " at " << points;
            }
        }
    }
}

// The columns [from, to) of a picture, counted from its box's left, every row.
std::vector<std::uint8_t> columns(const host::TextRenderer::Picture& picture, int from, int to) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < picture.height; ++y) {
        const auto row =
            picture.pixels.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width + picture.boxLeft) * 4;
        pixels.insert(pixels.end(), row + from * 4, row + to * 4);
    }
    return pixels;
}

// A label sized to fit shows its whole text, uncut and with no ellipsis, whatever ends it: a character
// that takes no room (a direction mark, an isolate's end, a zero-width space, a soft hyphen), or a tab,
// whose room the fit holds. At each screen scale, the font size is one at which the text is a whole
// number of points wide, so the box is exactly as wide as the text; on one line, and wrapping.
TEST(Label, SizedToFitItShowsItsWholeTextWhateverEndsIt) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const struct {
        const char* what;
        std::string text;
    } endings[] = {
        {"left-to-right mark", "Player\xE2\x80\x8E"},
        {"right-to-left mark", "Player\xE2\x80\x8F"},
        {"isolate",
         "Score: \xE2\x81\xA8"
         "Ahmed\xE2\x81\xA9"},
        {"zero-width space", "Hi\xE2\x80\x8B"},
        {"soft hyphen", "Hi\xC2\xAD"},
        {"tab", "abc\t"},
    };
    // No screen has one pixel a point: there the label is fitted as sizeToFit fits it, by the measure the
    // views use.
    const struct {
        double scale;
        const char* device;
    } screens[] = {{1, nullptr}, {2, "iphone5"}, {3, "iphone6plus"}};
    for (const auto& screen : screens) {
        if (screen.device) {
            ASSERT_TRUE(host::Device::select(screen.device));
        }
        const double scale = screen.scale;
        for (const auto& ending : endings) {
            for (const bool wraps : {false, true}) {
                SCOPED_TRACE(std::string(ending.what) + " at scale " + std::to_string(scale) +
                             (wraps ? ", wrapping" : ""));
                // The text's width in pixels, a whole number of points.
                host::Label label({{0, 0}, {0, 0}});
                label.setText(ending.text);
                label.setNumberOfLines(wraps ? 0 : 1);
                const auto pixelWidth = [&](const host::Font& font) {
                    label.setFont(font);
                    const auto layout = renderer.layoutInBox(
                        ending.text, host::ViewCompositor::labelStyle(label), 4000, 400, scale);
                    return layout ? layout->width() : 0.0;
                };
                double width = 0;
                for (double points = 12; points < 40 && width == 0; ++points) {
                    const double pixels = pixelWidth(host::Font::systemFont(points));
                    if (pixels > 0 && std::fmod(pixels, scale) == 0) width = pixels / scale;
                }
                ASSERT_GT(width, 0);
                if (wraps) label.setFrame({{0, 0}, {width, 0}});
                if (screen.device) {
                    label.sizeToFit();
                } else {
                    const host::Size size = renderer.measure(ending.text, label.font(),
                                                             label.frame().size.width, wraps, 0, scale);
                    label.setFrame({{0, 0}, {wraps ? width : size.width, size.height}});
                }
                ASSERT_EQ(label.frame().size.width, width);

                // Drawn as the screen draws it, against the text drawn with room to spare.
                const host::TextRenderer::Style style = host::ViewCompositor::labelStyle(label);
                const int boxWidth = static_cast<int>(std::lround(width * scale));
                const int boxHeight = static_cast<int>(std::lround(label.frame().size.height * scale));
                const auto layout = renderer.layoutInBox(ending.text, style, boxWidth, boxHeight, scale);
                ASSERT_TRUE(layout);
                ASSERT_EQ(layout->lines().size(), 1u);
                EXPECT_FALSE(layout->lines()[0].cut);
                host::TextRenderer::Picture fitted, roomy;
                renderer.draw(ending.text, style, boxWidth, boxHeight, scale, fitted);
                renderer.draw(ending.text, style, boxWidth + 200, boxHeight, scale, roomy);
                ASSERT_EQ(fitted.boxLeft, roomy.boxLeft);
                ASSERT_EQ(fitted.boxTop, roomy.boxTop);
                ASSERT_EQ(fitted.height, roomy.height);
                const int left = -fitted.boxLeft;
                const int right = fitted.width - fitted.boxLeft;
                EXPECT_TRUE(columns(fitted, left, right) == columns(roomy, left, right));
            }
        }
    }
}

// A label that wraps two words a tab, a hyphen or a maqaf joins breaks its line after what joins them,
// Hebrew words as Latin ones, rather than cut the second between its letters: at every width too narrow
// for the whole text and wide enough for each line, it shows what the text broken there shows. A Hebrew
// word and a hyphen or a tab before what is not a Hebrew letter stay together: the line holds more of
// the text than them.
TEST(Label, WrappingItBreaksAfterWhatJoinsTwoWords) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const double scale = 2;
    host::Label label({{0, 0}, {0, 0}});
    label.setFont(host::Font::systemFont(16));
    label.setNumberOfLines(0);
    const host::TextRenderer::Style style = host::ViewCompositor::labelStyle(label);
    const auto widthOf = [&](const std::string& text) {
        const auto layout = renderer.layoutInBox(text, style, 4000, 400, scale);
        return layout ? static_cast<int>(std::ceil(layout->width())) : 0;
    };
    std::vector<fern_test::Joined> rows = fern_test::joinedWords();
    // Pointed words, the first ending in a mark.
    rows.push_back(
        {"pointed Hebrew words, a maqaf",
         "\xD7\x9C\xD6\xB0\xD7\x9A\xD6\xB8\xD6\xBE\xD7\xA2\xD7\x95\xD6\xB9\xD7\x9C\xD6\xB8\xD7\x9D",
         "\xD7\x9C\xD6\xB0\xD7\x9A\xD6\xB8\xD6\xBE\n\xD7\xA2\xD7\x95\xD6\xB9\xD7\x9C\xD6\xB8\xD7\x9D"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int widest = widthOf(row.text) - 1;
        const int narrowest = widthOf(row.broken);
        ASSERT_GT(narrowest, 0);
        ASSERT_LT(narrowest, widest);
        for (int width = narrowest; width <= widest; ++width) {
            host::TextRenderer::Picture wrapped, broken;
            renderer.draw(row.text, style, width, 200, scale, wrapped);
            renderer.draw(row.broken, style, width, 200, scale, broken);
            EXPECT_TRUE(wrapped.width == broken.width && wrapped.height == broken.height &&
                        wrapped.boxLeft == broken.boxLeft && wrapped.pixels == broken.pixels)
                << "at " << width << " pixels";
        }
    }
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    const struct {
        const char* what;
        std::string text;
        std::string together;
    } kept[] = {
        {"a hyphen before a Latin word", peace + "-abc", peace + "-"},
        {"a tab before a Latin word", peace + "\tabc", peace + "\t"},
        {"a maqaf before digits", peace + "\xD6\xBE" + "12", peace + "\xD6\xBE"},
    };
    for (const auto& row : kept) {
        const auto layout = renderer.layoutInBox(row.text, style, widthOf(row.text) - 1, 400, scale);
        ASSERT_TRUE(layout) << row.what;
        ASSERT_EQ(layout->lines().size(), 2u) << row.what;
        EXPECT_GT(layout->lines()[0].width, widthOf(row.together)) << row.what;
    }
}

}  // namespace
