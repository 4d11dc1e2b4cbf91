// The device's text renderer over any bytes as text: the first bytes choose the size, the box, the
// alignment and the stroke; now and then a font size, side of the box or stroke that no canvas holds, NaN
// or infinite, or a negative font size, which is refused (a negative side of the box is no bound, a
// negative stroke none). It draws what comes before an ill-formed sequence, never reads past the text and
// always returns a bitmap of the size it reports.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    fern::FontDefinition definition;
    definition._fontName = (data[0] & 1) ? "Helvetica" : "fonts/Unknown Font.ttf";
    definition._fontSize = 4 + data[0] % 40;
    definition._dimensions = fern::Size(static_cast<float>(data[1] % 128), static_cast<float>(data[2] % 128));
    definition._stroke._strokeEnabled = data[3] & 1;
    definition._stroke._strokeSize = static_cast<float>(data[3] >> 5);
    static const fern::Device::TextAlign alignments[] = {
        fern::Device::TextAlign::TOP_LEFT,     fern::Device::TextAlign::TOP,
        fern::Device::TextAlign::TOP_RIGHT,    fern::Device::TextAlign::LEFT,
        fern::Device::TextAlign::CENTER,       fern::Device::TextAlign::RIGHT,
        fern::Device::TextAlign::BOTTOM_LEFT,  fern::Device::TextAlign::BOTTOM,
        fern::Device::TextAlign::BOTTOM_RIGHT,
    };
    const fern::Device::TextAlign align = alignments[data[4] % 9];
    if (data[4] >= 243) {
        // A stroke that a canvas holds draws, for seconds when it is thousands of pixels wide: these hold
        // none.
        static const float hostile[] = {4e7f, 1e30f, INFINITY, NAN, -20.0f, 1e10f, 20000.0f, 4294967296.0f};
        const float size = hostile[data[2] % 8];
        switch (data[1] % 4) {
            case 0:
                definition._dimensions.width = size;
                break;
            case 1:
                definition._dimensions.height = size;
                break;
            case 2:
                definition._stroke._strokeEnabled = true;
                definition._stroke._strokeSize = size;
                break;
            default:
                // One that an int holds, and no canvas: a font that a canvas does hold may draw for seconds.
                definition._fontSize = size < 0 && size > -1e9f ? static_cast<int>(size) : 40000000;
                break;
        }
    }
    // Text of at most 256 bytes keeps each run quick.
    const std::string text(reinterpret_cast<const char*>(data + 5), std::min<size_t>(size - 5, 256));

    int width = -1;
    int height = -1;
    bool premultiplied = false;
    fern::Data bitmap =
        fern::Device::getTextureDataForText(text.c_str(), definition, align, width, height, premultiplied);
    if (bitmap.isNull()) {
        fern_fuzz::check(width == -1 && height == -1 && !premultiplied, "a failure leaves the outputs alone");
        return 0;
    }
    fern_fuzz::check(width > 0 && height > 0 && premultiplied, "a bitmap has a size");
    fern_fuzz::check(bitmap.getSize() == static_cast<ssize_t>(width) * height * 4,
                     "the size is the bitmap's");
    const unsigned char* pixels = bitmap.getBytes();
    for (ssize_t i = 0; i < bitmap.getSize(); i += 4) {
        fern_fuzz::check(
            pixels[i] <= pixels[i + 3] && pixels[i + 1] <= pixels[i + 3] && pixels[i + 2] <= pixels[i + 3],
            "premultiplied");
    }
    return 0;
}
