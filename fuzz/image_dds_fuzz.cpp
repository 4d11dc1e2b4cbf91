// DDS files of DXT blocks decoded in software: every level lies inside its data.

#include <cstddef>
#include <cstdint>

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return image_fuzz::run(
        [&](image_fuzz::FuzzImage& image) { return image.initWithS3TCData(data, ssize_t(size)); });
}
