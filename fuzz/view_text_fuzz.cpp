// The views' text over any bytes as text: the first bytes choose the font and its size, the colour, the
// box and the scale, the placement, wrapping and tail truncation, and a line limit; now and then a font
// size or a measured width that no canvas holds, NaN or negative, which is refused. It draws what comes
// before an ill-formed sequence into premultiplied pixels that hold the box, lays out no more lines than
// it is allowed, and measures a size.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/views/TextRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    using host::TextRenderer;
    const int width = data[2] % 200;
    const int height = data[3] % 200;
    double pointSize = 4 + data[0] % 40;
    double measuredWidth = width;
    if (data[4] >= 240) {
        static const double hostile[] = {4e7, 1e30, INFINITY, NAN, -17, 16385, 4294967296.0, -INFINITY};
        const double size = hostile[data[4] % 8];
        if (data[0] & 1) {
            pointSize = size;
        } else {
            measuredWidth = size;
        }
    }
    const host::Font font =
        (data[0] & 0x80) ? host::Font::boldSystemFont(pointSize) : host::Font::systemFont(pointSize);
    TextRenderer::Style style{font, {data[1] / 255.0, 0.5, 0.25, (data[1] & 0x0F) / 15.0}};
    style.alignment = static_cast<host::TextAlignment>(data[4] % 5);
    style.vertical = static_cast<TextRenderer::VerticalPlacement>(data[4] / 5 % 3);
    style.wraps = data[5] & 1;
    style.truncatesTail = data[5] & 2;
    style.maxLines = data[5] >> 3;
    const double scale = 1 + (data[5] >> 2 & 1);
    // Text of at most 4 KiB keeps each run quick.
    const std::string text(reinterpret_cast<const char*>(data + 6), std::min<size_t>(size - 6, 4096));

    TextRenderer& renderer = TextRenderer::shared();
    TextRenderer::Picture picture;
    renderer.draw(text, style, width, height, scale, picture);
    fern_fuzz::check(picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height * 4,
                     "the pixels fill the picture");
    fern_fuzz::check(picture.boxLeft >= 0 && picture.boxTop >= 0 &&
                         picture.boxLeft + width <= picture.width &&
                         picture.boxTop + height <= picture.height,
                     "the picture holds the box");
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        const std::uint8_t* p = &picture.pixels[i];
        fern_fuzz::check(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3], "premultiplied");
    }
    const TextRenderer::Caret& caret = picture.caret;
    fern_fuzz::check(std::isfinite(caret.x) && std::isfinite(caret.top) && caret.height >= 0, "a caret");
    if (const auto layout = renderer.layoutInBox(text, style, width, height, scale)) {
        fern_fuzz::check(style.maxLines == 0 || layout->lines().size() <= style.maxLines,
                         "no more lines than allowed");
        for (const auto& line : layout->lines())
            fern_fuzz::check(line.begin <= line.end && line.end <= layout->glyphs().size(),
                             "lines of glyphs");
    }
    const host::Size measured =
        renderer.measure(text, font, measuredWidth, style.wraps, style.maxLines, scale);
    fern_fuzz::check(measured.width >= 0 && measured.height >= 0, "a size");
    return 0;
}
