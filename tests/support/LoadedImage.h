#pragma once

#include <vector>

namespace fern {
class Image;
}

namespace fern_test {

// An image decoded from the bytes of a file (through FNZ and gzip unwrapping and detection, as the texture
// loader reads one), released with the holder. `ok` is what the initialisation answered.
struct LoadedImage {
    using Bytes = std::vector<unsigned char>;

    explicit LoadedImage(const Bytes& file);
    ~LoadedImage();
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;

    fern::Image* operator->() const { return image; }
    // The decoded pixels (level 0's bytes for a file with levels).
    Bytes pixels() const;
    // The bytes of mipmap level `i`.
    Bytes level(int i) const;

    fern::Image* const image;
    const bool ok;
};

}  // namespace fern_test
