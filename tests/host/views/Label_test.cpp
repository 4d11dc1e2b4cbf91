#include "host/views/Label.h"

#include <gtest/gtest.h>

#include <string>

#include "host/views/TextRenderer.h"

namespace {

// Fitted to a width that holds one word a line, a label takes as many of the four lines as its limit
// lets it (0: all); a label of one line grows to the whole text's width.
TEST(Label, SizedToFitItTakesTheLinesItsLimitAllows) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    const host::Font font = host::Font::systemFont(13);
    const std::string text = "XXXX XXXX XXXX XXXX";
    const double width = renderer.measure("XXXX", font, 0, false).width + 1;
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
        EXPECT_EQ(label.frame().size.height, renderer.measure(c.drawn, font, 0, false).height) << c.limit;
        const double fitted = c.limit == 1 ? renderer.measure(text, font, 0, false).width : width;
        EXPECT_EQ(label.frame().size.width, fitted) << c.limit;
    }
}

}  // namespace
