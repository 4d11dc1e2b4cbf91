#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "host/views/Geometry.h"

class FernEAGLView;

namespace fern {
class GLViewImpl;
}

struct Pixel {
    std::uint8_t r, g, b, a;
    bool operator==(const Pixel& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};
std::ostream& operator<<(std::ostream& out, const Pixel& pixel);

// The opaque colours tests draw and read back.
inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kBlack{0, 0, 0, 255};

// The real GL surface offscreen: a surface view of `points` at `scale` with RGBA8 colour and packed
// depth-stencil, in a GL context of its own, wrapped in the engine's GL view and attached to the director
// (which gathers the GPU's facts), laid out so its frame buffer has storage. Its context is current once
// it is open.
class OffscreenGLView {
public:
    OffscreenGLView(host::Size points, double scale);
    // Takes the surface and its context away; the director must have let go of the view by then.
    ~OffscreenGLView();
    OffscreenGLView(const OffscreenGLView&) = delete;
    OffscreenGLView& operator=(const OffscreenGLView&) = delete;

    // Makes the surface and attaches it to the director; false (with the test failed) when it cannot.
    bool open();

    FernEAGLView& eaglView() const { return *_eaglView; }
    fern::GLViewImpl& glView() const { return *_glView; }

private:
    host::Size _points;
    double _scale;
    std::unique_ptr<FernEAGLView> _eaglView;
    fern::GLViewImpl* _glView = nullptr;
};

// The view a test opens after the director's end, to draw what it kept past the end under the next
// director. That director is purged while this view's context is current, however the test ends.
class NextGLView {
public:
    NextGLView() : _view({320, 480}, 1) {}
    ~NextGLView();
    NextGLView(const NextGLView&) = delete;
    NextGLView& operator=(const NextGLView&) = delete;

    bool open() { return _view.open(); }
    fern::GLViewImpl& glView() const { return _view.glView(); }

private:
    OffscreenGLView _view;
};

// A test on one such surface. At its end the director is purged while the surface's context is still
// current, so that what the director, its caches and the objects still pending release made in that
// context are deleted there; the next test starts from a new director.
class GLTestFixture : public ::testing::Test {
protected:
    explicit GLTestFixture(host::Size points = {320, 568}, double scale = 2);
    ~GLTestFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Runs `draw` on the view's frame buffer, then presents the frame.
    void drawFrame(const std::function<void()>& draw);
    Pixel readPixel(int x, int y) const;

    FernEAGLView& eaglView() const { return _surface.eaglView(); }
    fern::GLViewImpl& glView() const { return _surface.glView(); }

private:
    OffscreenGLView _surface;
};
