// The views' text over any bytes as text: the first bytes choose the font and its size, the colour, the
// box and the scale, the placement, wrapping and tail truncation, and a line limit for measuring. It
// draws what comes before an ill-formed sequence into premultiplied pixels of the box's size, and counts
// no more lines than it is allowed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/views/TextRasterizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    using host::TextRasterizer;
    const double pointSize = 4 + data[0] % 40;
    const host::Font font =
        (data[0] & 0x80) ? host::Font::boldSystemFont(pointSize) : host::Font::systemFont(pointSize);
    TextRasterizer::Style style{font, {data[1] / 255.0, 0.5, 0.25, (data[1] & 0x0F) / 15.0}};
    style.alignment = static_cast<host::TextAlignment>(data[4] % 5);
    style.vertical = static_cast<TextRasterizer::VerticalPlacement>(data[4] / 5 % 3);
    style.wraps = data[5] & 1;
    style.truncatesTail = data[5] & 2;
    const int width = data[2] % 200;
    const int height = data[3] % 200;
    const double scale = 1 + (data[5] >> 2 & 1);
    const std::size_t maxLines = data[5] >> 3;
    // Text of at most 4 KiB keeps each run quick.
    const std::string text(reinterpret_cast<const char*>(data + 6), std::min<size_t>(size - 6, 4096));

    TextRasterizer& rasterizer = TextRasterizer::shared();
    std::vector<std::uint8_t> pixels;
    const TextRasterizer::Caret caret = rasterizer.draw(text, style, width, height, scale, pixels);
    fern_fuzz::check(pixels.size() == static_cast<std::size_t>(width) * height * 4,
                     "the pixels fill the box");
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        fern_fuzz::check(
            pixels[i] <= pixels[i + 3] && pixels[i + 1] <= pixels[i + 3] && pixels[i + 2] <= pixels[i + 3],
            "premultiplied");
    }
    fern_fuzz::check(std::isfinite(caret.x) && std::isfinite(caret.top) && caret.height >= 0, "a caret");
    const host::Size measured = rasterizer.measure(text, font, width, style.wraps, maxLines);
    fern_fuzz::check(measured.width >= 0 && measured.height >= 0, "a size");
    const std::size_t lines = rasterizer.lineCount(text, font, width, scale, maxLines);
    fern_fuzz::check(maxLines == 0 || lines <= maxLines, "no more lines than allowed");
    return 0;
}
