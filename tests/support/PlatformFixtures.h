#pragma once

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "host/views/View.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"

namespace fern_test {

// The start of a PNG file: the signature and the header chunk with the size, and nothing of the pixels.
inline std::string pngHeader(unsigned width, unsigned height) {
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (unsigned value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

// A whole PNG file of that size, opaque grey throughout, as the platform's images take it.
inline std::string pngFile(unsigned width, unsigned height) {
    const std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 3, 0x80);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, &bytes[0], &size, 0, pixels.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

// The key window of a 320 x 568 screen, whose root view controller presents what the code under test
// shows.
struct PresentingWindow {
    PresentingWindow() {
        root.setView(std::make_unique<host::View>());
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
    }

    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
};

}  // namespace fern_test
