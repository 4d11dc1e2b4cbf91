#include "host/views/TextRasterizer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/app/OperationQueue.h"

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Starting the fonts reads the machine's font configuration, tens of milliseconds: made beforehand on a
// worker, the rasterizer costs the thread that first draws text nothing of it.
TEST(TextRasterizer, MadeBeforehandOnAWorkerItCostsTheFirstTextNothingOfTheFontsStart) {
    host::TextRasterizer::prepareInBackground();
    host::OperationQueue::waitUntilAllOperationsAreFinished();
    const double before = threadSeconds();
    host::TextRasterizer& rasterizer = host::TextRasterizer::shared();
    EXPECT_LT(threadSeconds() - before, 0.002);
    EXPECT_GT(rasterizer.measure("Done", host::Font::systemFont(17), 0, false).width, 0);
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
