/*
 * Draws a plain blue frame under the views and reads the result back as one pixel, a count of
 * matching pixels or the whole surface, and times work by thread CPU seconds. Points become pixels
 * through fixed numbers for a 640 x 1136 surface at scale 2, whose GL rows count from the bottom.
 * The readers take whatever the last frame left, so a frame has to be drawn first.
 */
#include "support/OverlayFixture.h"

#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "support/TimeAllowance.h"

void OverlayFixture::frame() {
    drawFrame([] {
        // glClear obeys the scissor box, so one left enabled would keep old pixels outside it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

Pixel OverlayFixture::at(double x, double y) const {
    // Row 1135 is the top one: point (10, 20) reads pixel (20, 1095).
    return readPixel(static_cast<int>(x * 2), 1135 - static_cast<int>(y * 2));
}

int OverlayFixture::count(const host::Rect& box, const Pixel& color, int tolerance) {
    const int left = static_cast<int>(box.origin.x * 2);
    const int width = static_cast<int>(box.size.width * 2);
    const int height = static_cast<int>(box.size.height * 2);
    // The lower edge of the box: y 10 and height 20 give 1136 - 20 - 40 = 1076, so rows 1076 to
    // 1115 are read.
    const int bottom = 1136 - static_cast<int>(box.origin.y * 2) - height;
    std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
    glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int found = 0;
    for (const Pixel& pixel : pixels) {
        found += std::abs(pixel.r - color.r) <= tolerance && std::abs(pixel.g - color.g) <= tolerance &&
                 std::abs(pixel.b - color.b) <= tolerance;
    }
    return found;
}

double OverlayFixture::threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double OverlayFixture::leastSeconds(const std::function<void()>& prepare, const std::function<void()>& work,
                                    double budget) {
    // Starting at infinity lets the first try run under any finite budget.
    double least = INFINITY;
    for (int tries = 0; tries < 3 && least > budget; ++tries) {
        prepare();
        const double start = threadSeconds();
        work();
        least = std::min(least, threadSeconds() - start);
    }
    return least;
}

std::string OverlayFixture::repeated(const std::string& pattern, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + pattern.size());
    while (text.size() < bytes) text += pattern;
    return text;
}

double OverlayFixture::megabyteAllowance() {
    return fern_test::timeAllowed(0.1);
}

std::vector<Pixel> OverlayFixture::wholeFrame() {
    std::vector<Pixel> pixels(640 * 1136);
    glReadPixels(0, 0, 640, 1136, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::size_t OverlayFixture::bytesThatFill(const std::function<std::vector<Pixel>(std::size_t bytes)>& shown,
                                          std::size_t bytes) {
    const std::vector<Pixel> whole = shown(kMegabyte);
    // Starts from at least 1, since doubling 0 would never end.
    for (bytes = std::max<std::size_t>(bytes, 1); bytes < kMegabyte; bytes *= 2) {
        if (shown(bytes) == whole) return bytes;
    }
    return 0;
}
