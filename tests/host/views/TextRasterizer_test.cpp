#include "host/views/TextRasterizer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/ProcessThreads.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Starting the fonts reads the machine's font configuration, tens of milliseconds: made beforehand on a
// worker, the rasterizer costs the thread that first draws text nothing of it.
TEST(TextRasterizer, MadeBeforehandOnAWorkerItCostsTheFirstTextNothingOfTheFontsStart) {
    const std::set<pid_t> threads = fern_test::threadIds();
    host::TextRasterizer::prepareInBackground();
    ASSERT_TRUE(fern_test::waitForThreadsStartedSince(threads)) << "the fonts' worker still runs";
    const double before = threadSeconds();
    host::TextRasterizer& rasterizer = host::TextRasterizer::shared();
    EXPECT_LT(threadSeconds() - before, 0.002);
    EXPECT_GT(rasterizer.measure("Done", host::Font::systemFont(17), 0, false).width, 0);
}

// What a box shows of its text, against the same lines drawn from the top of a box tall enough for all
// of them and cut to the box's height.
TEST(TextRasterizer, ABoxShowsItsLinesFromTheTopAsFarAsItReaches) {
    using Placement = host::TextRasterizer::VerticalPlacement;
    host::TextRasterizer& rasterizer = host::TextRasterizer::shared();
    const host::Font font = host::Font::systemFont(13);
    std::vector<std::uint8_t> pixels;
    const host::TextRasterizer::Caret one = rasterizer.draw(
        "X", {font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false}, 200, 200, 2, pixels);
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
        std::vector<std::uint8_t> shown;
        rasterizer.draw(c.text, {font, {0, 0, 0, 1}, host::TextAlignment::Natural, c.placement, c.wraps},
                        width, height, 2, shown);
        std::vector<std::uint8_t> whole;
        rasterizer.draw(c.shows, {font, {0, 0, 0, 1}, host::TextAlignment::Natural, Placement::Top, false},
                        width, 8 * lineHeight, 2, whole);
        whole.resize(shown.size());
        EXPECT_TRUE(shown == whole) << c.what;
    }
}

// Combining acutes pile up over one letter. Each copy darkens the pile's faint edge a little more, so
// the copies drawn at one place must be all that can still change a pixel, and past those a megabyte of
// them shows what a few hundred do.
TEST(TextRasterizer, APileOfMarksDarkensAsItGrowsUntilMoreChangeNothing) {
    host::TextRasterizer& rasterizer = host::TextRasterizer::shared();
    const host::TextRasterizer::Style style{host::Font::systemFont(13),
                                            {0, 0, 0, 1},
                                            host::TextAlignment::Natural,
                                            host::TextRasterizer::VerticalPlacement::Center,
                                            false};
    auto pile = [&](std::size_t copies) {
        std::string text = "a";
        for (std::size_t i = 0; i < copies; ++i) text += "\xCC\x81";
        std::vector<std::uint8_t> pixels;
        rasterizer.draw(text, style, 60, 40, 2, pixels);
        return pixels;
    };
    auto ink = [](const std::vector<std::uint8_t>& pixels) {
        long sum = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) sum += pixels[i];
        return sum;
    };
    long before = ink(pile(0));
    for (std::size_t copies = 1; copies <= 64; copies *= 2) {
        const long now = ink(pile(copies));
        EXPECT_GT(now, before) << copies << " copies";
        before = now;
    }
    const std::vector<std::uint8_t> full = pile(600);
    EXPECT_TRUE(pile(1u << 19) == full);
}

}  // namespace
