#include "renderer/NinePatchImageParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ImageFixtures.h"
#include "base/Director.h"
#include "renderer/Image.h"
#include "support/RectEquality.h"

using fern::Image;
using fern::NinePatchImageParser;
using fern::Rect;

namespace {

// A transparent RGBA image with opaque marks at the given pixels.
class MarkedImage {
public:
    MarkedImage(int width, int height)
        : _width(width), _height(height), _pixels(size_t(width) * height * 4, 0) {}
    ~MarkedImage() {
        if (_image) _image->release();
    }

    MarkedImage& row(int y, int fromX, int toX) {
        for (int x = fromX; x <= toX; ++x) mark(x, y);
        return *this;
    }
    MarkedImage& column(int x, int fromY, int toY) {
        for (int y = fromY; y <= toY; ++y) mark(x, y);
        return *this;
    }
    Image* image() {
        if (!_image) {
            _image = new Image();
            EXPECT_TRUE(_image->initWithRawData(_pixels.data(), ssize_t(_pixels.size()), _width, _height, 8));
        }
        return _image;
    }

private:
    void mark(int x, int y) { _pixels[(size_t(y) * _width + x) * 4 + 3] = 255; }

    int _width, _height;
    std::vector<unsigned char> _pixels;
    Image* _image = nullptr;
};

Rect parse(Image* image, const Rect& frame, bool rotated = false) {
    return NinePatchImageParser(image, frame, rotated).parseCapInset();
}

TEST(NinePatchImageParser, ReadsTheStretchBarsOfTheTopRowAndLeftColumn) {
    MarkedImage marked(10, 10);
    marked.row(0, 3, 6).column(0, 2, 7);
    EXPECT_EQ(parse(marked.image(), Rect(0, 0, 10, 10)), Rect(3, 2, 4, 6));

    fern::Director* director = fern::Director::getInstance();
    director->setContentScaleFactor(2);
    EXPECT_EQ(parse(marked.image(), Rect(0, 0, 10, 10)), Rect(1.5f, 1, 2, 3)) << "in points";
    director->setContentScaleFactor(1);

    // One parser serves several frames; fractional frames are cut to whole pixels.
    NinePatchImageParser parser;
    EXPECT_EQ(parser.parseCapInset(), Rect::ZERO) << "no image yet";
    parser.setSpriteFrameInfo(marked.image(), Rect(0.9f, 0.9f, 10.9f, 10.9f), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(3, 2, 4, 6));
}

TEST(NinePatchImageParser, RunsWithoutMarksOrEndingAtTheFrameEdge) {
    MarkedImage unmarked(6, 6);
    unmarked.column(0, 1, 2);
    EXPECT_EQ(parse(unmarked.image(), Rect(0, 0, 6, 6)), Rect(0, 1, 0, 2))
        << "no opaque pixel in the top row";

    // A run reaching the frame's right edge ends on the transparent pixel just past it.
    MarkedImage wide(8, 4);
    wide.row(0, 2, 4).row(0, 7, 7);
    EXPECT_EQ(parse(wide.image(), Rect(0, 0, 5, 4)), Rect(2, 0, 3, 0));

    // The frame's bottom edge is the image's last row: the pixel past it lies outside and counts as
    // transparent; the same for a frame reaching the right edge.
    MarkedImage edge(4, 4);
    edge.row(0, 1, 3).column(0, 2, 3);
    EXPECT_EQ(parse(edge.image(), Rect(0, 0, 4, 4)), Rect(1, 2, 3, 2));

    // Frames partly or wholly outside the image read only what lies inside.
    EXPECT_EQ(parse(edge.image(), Rect(2, 2, 100, 100)), Rect(0, 0, 0, 0));
    EXPECT_EQ(parse(edge.image(), Rect(-50, 500, 10, 10)), Rect::ZERO);
    EXPECT_EQ(parse(edge.image(), Rect(-2, 0, 6, 4)), Rect(3, 0, 3, 0)) << "starting left of the image";

    // Frames from a damaged sheet description: far-off, huge or not numbers at all. Each is answered at
    // once, from the pixels inside the image only.
    const float huge = 3e9f;
    const float nan = std::nanf("");
    EXPECT_EQ(parse(edge.image(), Rect(0, 0, huge, huge)), Rect(1, 2, 3, 2));
    EXPECT_EQ(parse(edge.image(), Rect(-huge, 0, huge, huge)), Rect::ZERO);
    EXPECT_EQ(parse(edge.image(), Rect(-huge, -huge, huge, huge), true), Rect(0, huge, 0, 0));
    EXPECT_EQ(parse(edge.image(), Rect(nan, nan, nan, nan)), Rect::ZERO);
}

TEST(NinePatchImageParser, RotatedFramesAreReadAcrossTheTurnedPixels) {
    // A 4 x 6 frame stored turned at (1, 1): 6 columns, 4 rows of the image. The horizontal scan runs along
    // the stored top row over 6 pixels, the vertical one down the stored right-most column over 4.
    MarkedImage marked(10, 10);
    marked.row(1, 2, 4).column(6, 2, 3);
    EXPECT_EQ(parse(marked.image(), Rect(1, 1, 4, 6), true), Rect(3, 6 - 4, 3 - 1, 4 - 1));
}

TEST(NinePatchImageParser, AnImageWithoutAlphaHasNoMarks) {
    Image* image = new Image();
    const auto jpeg = image_fixtures::flatJpeg(4, 4, {0, 0, 0});
    ASSERT_TRUE(image->initWithImageData(jpeg.data(), ssize_t(jpeg.size())));
    ASSERT_NE(image->getRenderFormat(), fern::PixelFormat::RGBA8888);
    EXPECT_EQ(parse(image, Rect(0, 0, 4, 4)), Rect::ZERO);
    image->release();
}

TEST(NinePatchImageParser, NinePatchNamesEndInTheExactSuffix) {
    struct Case {
        const char* path;
        bool ninePatch;
    } cases[] = {{"a.9.png", true}, {"ui/button.9.png", true}, {".9.png", false}, {"a.9.PNG", false},
                 {"a.png", false},  {"a.9.png.bak", false},    {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(NinePatchImageParser::isNinePatchImage(c.path), c.ninePatch) << c.path;
}

}  // namespace
