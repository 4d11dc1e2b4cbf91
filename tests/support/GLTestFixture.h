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

// The real GL surface offscreen: a surface view of `points` at `scale` with RGBA8 colour and packed
// depth-stencil, wrapped in the engine's GL view and attached to the director (which gathers the GPU's
// facts), laid out so its frame buffer has storage. The view's context stays current for the test.
class GLTestFixture : public ::testing::Test {
protected:
    explicit GLTestFixture(host::Size points = {320, 568}, double scale = 2);
    ~GLTestFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Runs `draw` on the view's frame buffer, then presents the frame.
    void drawFrame(const std::function<void()>& draw);
    Pixel readPixel(int x, int y) const;

    FernEAGLView& eaglView() const { return *_eaglView; }
    fern::GLViewImpl& glView() const { return *_glView; }

private:
    host::Size _points;
    double _scale;
    std::unique_ptr<FernEAGLView> _eaglView;
    fern::GLViewImpl* _glView = nullptr;
};
