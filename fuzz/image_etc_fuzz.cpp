// PKM files of ETC1 blocks: any bytes decode to RGB pixels that cover the reported size, or fail.

#include <cstddef>
#include <cstdint>

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return image_fuzz::run(
        [&](image_fuzz::FuzzImage& image) { return image.initWithETCData(data, ssize_t(size)); });
}
