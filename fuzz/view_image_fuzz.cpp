// Pictures as views take them (a server's banner and interstitial pictures, bundle images): any bytes
// decode to premultiplied RGBA within the picture bounds, covering the size the image reports, or are
// refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/views/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<host::Image> image = host::Image::imageWithData(bytes, 1.0);
    if (!image) return 0;
    const std::uint32_t width = image->pixelWidth();
    const std::uint32_t height = image->pixelHeight();
    fern_fuzz::check(width > 0 && height > 0, "a size");
    fern_fuzz::check(width <= host::Image::kMaximumPixelSide && height <= host::Image::kMaximumPixelSide,
                     "within the largest texture");
    const std::vector<std::uint8_t>& pixels = image->pixels();
    fern_fuzz::check(pixels.size() == std::size_t(width) * height * 4, "pixels for the whole size");
    fern_fuzz::check(pixels.size() <= host::Image::kMaximumDecodedBytes, "within the decoded bound");
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const std::uint8_t alpha = pixels[i + 3];
        fern_fuzz::check(pixels[i] <= alpha && pixels[i + 1] <= alpha && pixels[i + 2] <= alpha,
                         "premultiplied");
    }
    fern_fuzz::check(image->pngRepresentation() == bytes, "the bytes kept");
    return 0;
}
