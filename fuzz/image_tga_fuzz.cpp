// TGA files, raw and run-length: the reader's record and the image made from it stay inside their buffers.

#include <cstddef>
#include <cstdint>

#include "ImageFuzz.h"
#include "renderer/TGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return image_fuzz::run([&](image_fuzz::FuzzImage& image) {
        fern::ImageTGA* tga = fern::tgaLoadBuffer(data, ssize_t(size));
        const bool loaded = tga && tga->status == fern::TGA_OK && image.initWithTGAData(tga);
        fern::tgaDestroy(tga);
        return loaded;
    });
}
