// A nine-patch image and the frame to read in it: the first byte chooses a rotated frame (bit 0) and the
// whole image (bit 1) or the frame in the next 16 bytes (four floats, any bits); the rest is the image
// file. Reading the marks of any frame stays inside the decoded pixels and ends; for the whole image the
// runs lie within it.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ImageFuzz.h"
#include "renderer/NinePatchImageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool rotated = data[0] & 1;
    const bool wholeImage = data[0] & 2;
    ++data;
    --size;
    float frame[4] = {0, 0, 0, 0};
    if (!wholeImage) {
        if (size < sizeof frame) return 0;
        std::memcpy(frame, data, sizeof frame);
        data += sizeof frame;
        size -= sizeof frame;
    }

    auto* image = new fern::Image();
    if (image->initWithImageData(data, ssize_t(size))) {
        image_fuzz::checkLoaded(*image);
        const float width = static_cast<float>(image->getWidth());
        const float height = static_cast<float>(image->getHeight());
        const fern::Rect frameRect =
            wholeImage ? fern::Rect(0, 0, width, height) : fern::Rect(frame[0], frame[1], frame[2], frame[3]);
        const fern::Rect insets = fern::NinePatchImageParser(image, frameRect, rotated).parseCapInset();
        if (wholeImage && !rotated) {
            if (insets.origin.x < 0 || insets.size.width < 0 || insets.origin.x + insets.size.width > width ||
                insets.origin.y < 0 || insets.size.height < 0 ||
                insets.origin.y + insets.size.height > height) {
                image_fuzz::fail("cap insets outside the image");
            }
        }
    }
    image->release();
    return 0;
}
