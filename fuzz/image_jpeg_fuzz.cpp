// JPEG through libjpeg: any bytes decode to pixels that cover the reported size, or fail.

#include <cstddef>
#include <cstdint>

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return image_fuzz::run(
        [&](image_fuzz::FuzzImage& image) { return image.initWithJpgData(data, ssize_t(size)); });
}
