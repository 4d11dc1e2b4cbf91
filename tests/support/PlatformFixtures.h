#pragma once

#include <memory>
#include <string>

#include "host/views/View.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"

namespace fern_test {

// The start of a PNG file: the signature and the header chunk with the size; enough for the platform's
// images, which read only the header.
inline std::string pngHeader(unsigned width, unsigned height) {
    std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (unsigned value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes + std::string("\x08\x06\0\0\0", 5);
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
