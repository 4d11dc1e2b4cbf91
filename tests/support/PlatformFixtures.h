#pragma once

#include <SDL.h>
#include <png.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/views/AlertView.h"
#include "host/views/Button.h"
#include "host/views/Screen.h"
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

// A finger tap at a point of `window` (in points), delivered as the platform delivers one.
inline void tapWindow(host::Window& window, host::Point point) {
    const host::Size screen = host::Screen::main().bounds().size;
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 9;
        event.tfinger.fingerId = 1;
        event.tfinger.x = static_cast<float>((window.frame().origin.x + point.x) / screen.width);
        event.tfinger.y = static_cast<float>((window.frame().origin.y + point.y) / screen.height);
        event.tfinger.pressure = 1;
        window.handleTouchEvent(event);
    }
}

// The window point at the middle of `view`.
inline host::Point middleInWindow(const host::View& view) {
    host::Point point{view.bounds().size.width / 2, view.bounds().size.height / 2};
    for (const host::View* at = &view; at->superview(); at = at->superview()) {
        point = {point.x + at->frame().origin.x, point.y + at->frame().origin.y};
    }
    return point;
}

// The first button titled `title` in the shown part of `root`'s tree, or null.
inline host::Button* findButton(host::View& root, const std::string& title) {
    if (root.isHidden()) return nullptr;
    auto* button = dynamic_cast<host::Button*>(&root);
    if (button && button->titleForState(host::ControlState::Normal) == title) return button;
    for (host::View* subview : root.subviews()) {
        if (host::Button* found = findButton(*subview, title)) return found;
    }
    return nullptr;
}

// Taps the drawn button titled `title` of a shown alert, where a player would; false when the alert is
// not drawn or shows no such button.
inline bool tapAlertButton(const host::AlertView& alert, const std::string& title) {
    host::View* drawn = alert.drawnView();
    host::Window* window = drawn ? drawn->window() : nullptr;
    host::Button* button = window ? findButton(*drawn, title) : nullptr;
    if (!button) return false;
    tapWindow(*window, middleInWindow(*button));
    return true;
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
