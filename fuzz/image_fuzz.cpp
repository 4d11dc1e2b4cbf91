// Any bytes as an image file: FNZ and gzip unwrapping, detection by the leading bytes and whichever
// decoder that picks (the TGA reader for anything unrecognised).

#include <cstddef>
#include <cstdint>

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return image_fuzz::run(
        [&](image_fuzz::FuzzImage& image) { return image.initWithImageData(data, ssize_t(size)); });
}
