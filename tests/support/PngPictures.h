/*
 * Encodes PNG files in memory from a colour function or one colour, and decodes a file from disk
 * to RGBA bytes, through libpng's simplified API. The colour function is called once a pixel, row
 * by row from the top. When libpng fails, the result is empty.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/GLTestFixture.h"

namespace fern_test {

// A whole PNG file of `width` x `height` pixels whose colours `colorAt` gives (straight alpha).
inline std::string pngPicture(unsigned width, unsigned height,
                              const std::function<Pixel(unsigned x, unsigned y)>& colorAt) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const Pixel p = colorAt(x, y);
            std::uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size; the second call writes the file into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, &bytes[0], &size, 0, pixels.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

inline std::string solidPng(unsigned width, unsigned height, Pixel color) {
    return pngPicture(width, height, [color](unsigned, unsigned) { return color; });
}

// The pixels of a PNG file, top row first (empty when it does not decode).
inline std::vector<std::uint8_t> decodePng(const std::string& path, unsigned& width, unsigned& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set after the header is read, which fills in the file's own format. It asks for four bytes a
    // pixel whatever the file holds, so a 3 x 2 picture takes 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    // Set only on success; a failed decode leaves the caller's values alone.
    width = image.width;
    height = image.height;
    return pixels;
}

}  // namespace fern_test
