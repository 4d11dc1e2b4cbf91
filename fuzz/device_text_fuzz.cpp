// The device's text renderer over any bytes as text: the first bytes choose the size, the box, the
// alignment and the stroke. It draws what comes before an ill-formed sequence, never reads past the text
// and always returns a bitmap of the size it reports.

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
