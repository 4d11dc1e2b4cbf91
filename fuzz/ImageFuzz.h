#pragma once

// Shared by the image fuzz targets: runs one decoder over the input and, when it reports success, reads
// every byte it claims to have produced, so a short buffer or a level outside the data shows up.

#include <cstdio>
#include <cstdlib>

#include "renderer/Image.h"

namespace image_fuzz {

// Exposes the per-format decoders, so each target reaches its format whatever the leading bytes say.
class FuzzImage : public fern::Image {
public:
    using Image::initWithATITCData;
    using Image::initWithETCData;
    using Image::initWithJpgData;
    using Image::initWithPngData;
    using Image::initWithPVRData;
    using Image::initWithS3TCData;
    using Image::initWithTGAData;
    using Image::initWithTiffData;
    using Image::initWithWebpData;
};

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "image broken: %s\n", what);
    std::abort();
}

inline unsigned sum(const unsigned char* bytes, long length) {
    unsigned total = 0;
    for (long i = 0; i < length; ++i) total += bytes[i];
    return total;
}

inline void checkLoaded(const fern::Image& image) {
    const auto& infos = fern::getPixelFormatInfoMap();
    const auto info = infos.find(image.getRenderFormat());
    if (info == infos.end()) fail("loaded in a format that cannot be uploaded");
    if (!image.getData()) fail("loaded without data");
    if (image.getWidth() < 1 || image.getHeight() < 1) fail("loaded without pixels");
    if (!info->second.compressed &&
        image.getDataLen() < long(image.getWidth()) * image.getHeight() * info->second.bpp / 8) {
        fail("data shorter than the size it reports");
    }
    volatile unsigned total = sum(image.getData(), image.getDataLen());
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) {
        total = total + sum(image.getMipmaps()[i].address, image.getMipmaps()[i].len);
    }
    (void)total;
}

// Decodes with `decode` (a member of FuzzImage) and checks what it made.
template <typename Decode>
int run(Decode decode) {
    auto* image = new FuzzImage();
    if (decode(*image)) checkLoaded(*image);
    image->release();
    return 0;
}

}  // namespace image_fuzz
