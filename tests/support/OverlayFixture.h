#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/views/Geometry.h"
#include "support/GLTestFixture.h"

// GLTestFixture's surface (320 x 568 points at scale 2) as the frame under the views: the engine's
// frame plain blue, and what the views drew over it read back by point.
class OverlayFixture : public GLTestFixture {
protected:
    // Clears the engine's frame to blue and presents it, drawing the views over it.
    void frame();
    // The pixel under the point (x, y) of the surface, counted from its top left corner.
    Pixel at(double x, double y) const;
    // How many pixels of the box (in points) are within `tolerance` of `color` in each of red, green
    // and blue.
    static int count(const host::Rect& box, const Pixel& color, int tolerance);

    // The CPU time this thread has used, in seconds: what drawing costs the main thread.
    static double threadSeconds();
    // The CPU time this thread spends in `work`: the least of up to three tries, each after `prepare`,
    // and the first within `budget` seconds ends them. On a busy machine a try now and then takes far
    // longer than its work does; work that costs too much does so every time.
    static double leastSeconds(const std::function<void()>& prepare, const std::function<void()>& work,
                               double budget);
    // `pattern` over and over, to `bytes` or a little more.
    static std::string repeated(const std::string& pattern, std::size_t bytes);
    static constexpr std::size_t kMegabyte = 1u << 20;
    // How much more than a text that shows as much a megabyte of it may cost the main thread: 0.1 s in the
    // plain build, more under a sanitizer (support/TimeAllowance.h), whose checks make each byte read cost
    // many times what it does in the product.
    static double megabyteAllowance();
    // The whole surface as the last frame left it.
    static std::vector<Pixel> wholeFrame();
    // The fewest bytes, doubling from `bytes`, of a text whose frame (`shown`, which draws the text cut
    // to that many bytes and reads it back) is what a megabyte of it shows: a text that fills what
    // shows it, at most twice one that just does. 0 when no shorter text shows as much.
    static std::size_t bytesThatFill(const std::function<std::vector<Pixel>(std::size_t bytes)>& shown,
                                     std::size_t bytes);
};
