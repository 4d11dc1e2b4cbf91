#include "host/views/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "host/app/Device.h"
#include "host/views/Screen.h"
#include "host/views/TextLayout.h"
#include "host/views/TextRenderer.h"
#include "host/views/ViewCompositor.h"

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

}  // namespace
