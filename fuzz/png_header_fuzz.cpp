// Images as views take them, from the header on: an accepted image has a size and keeps its bytes (what
// its pixels decode to: view_image).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/views/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<host::Image> image = host::Image::imageWithData(bytes, 2.0);
    if (!image) return 0;
    const host::Size points = image->size();
    fern_fuzz::check(
        points.width > 0 && points.height > 0 && std::isfinite(points.width) && std::isfinite(points.height),
        "a size");
    fern_fuzz::check(image->pngRepresentation() == bytes, "the bytes kept");
    return 0;
}
