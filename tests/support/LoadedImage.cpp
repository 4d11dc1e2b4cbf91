/*
 * Decodes an image from memory on construction, hands out copies of its bytes and releases it at
 * the end.
 */
#include "LoadedImage.h"

#include <sys/types.h>

#include "renderer/Image.h"

namespace fern_test {

// `image` is declared before `ok`, so it is set when `ok` calls through it.
LoadedImage::LoadedImage(const Bytes& file)
    : image(new fern::Image()), ok(image->initWithImageData(file.data(), ssize_t(file.size()))) {}

LoadedImage::~LoadedImage() {
    image->release();
}

LoadedImage::Bytes LoadedImage::pixels() const {
    return Bytes(image->getData(), image->getData() + image->getDataLen());
}

LoadedImage::Bytes LoadedImage::level(int i) const {
    const fern::MipmapInfo& info = image->getMipmaps()[i];
    return Bytes(info.address, info.address + info.len);
}

}  // namespace fern_test
