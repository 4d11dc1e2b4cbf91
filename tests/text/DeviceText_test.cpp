#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/Director.h"
#include "host/views/TextRenderer.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "renderer/Texture2D.h"
#include "support/TextRuns.h"
#include "support/RenderTestKit.h"
#include "support/TimeAllowance.h"

using namespace fern;

namespace {

// A rendered text bitmap and what can be read from it.
struct Bitmap {
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    const unsigned char* pixel(int x, int y) const { return data.getBytes() + (y * width + x) * 4; }
    // The rows and columns with coverage of at least `least` (by default any): {left, top, right, bottom},
    // inclusive; left -1 when empty.
    std::array<int, 4> inkBox(int least = 1) const {
        std::array<int, 4> box = {-1, -1, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixel(x, y)[3] < least) continue;
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0) box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
        }
        return box;
    }
    // Whether any pixel in columns [x0, x1) has coverage.
    bool inkInColumns(int x0, int x1) const {
        for (int y = 0; y < height; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (pixel(x, y)[3]) return true;
            }
        }
        return false;
    }
};

// The coverage of a pixel on an outline's edge.
constexpr int kHalfCovered = 128;

FontDefinition definition(const std::string& font = "Helvetica", int size = 20,
                          Size dimensions = Size::ZERO) {
    FontDefinition d;
    d._fontName = font;
    d._fontSize = size;
    d._dimensions = dimensions;
    return d;
}

// Blue text of `size` in Helvetica, outlined in red `stroke` wide.
FontDefinition outlinedInRed(int size, float stroke) {
    FontDefinition d = definition("Helvetica", size);
    d._fontFillColor = Color3B(0, 0, 255);
    d._stroke._strokeEnabled = true;
    d._stroke._strokeSize = stroke;
    d._stroke._strokeColor = Color3B(255, 0, 0);
    return d;
}

Bitmap render(const char* text, const FontDefinition& d,
              Device::TextAlign align = Device::TextAlign::TOP_LEFT) {
    Bitmap b;
    b.data = Device::getTextureDataForText(text, d, align, b.width, b.height, b.premultiplied);
    return b;
}

TEST(DeviceText, AnUnboundedBoxIsTheMeasuredTextPremultiplied) {
    FontDefinition d = definition();
    d._fontFillColor = Color3B(200, 100, 50);
    d._fontAlpha = 128;
    Bitmap b = render("Hi there", d);
    ASSERT_FALSE(b.data.isNull());
    EXPECT_EQ(b.data.getSize(), b.width * b.height * 4);
    EXPECT_TRUE(b.premultiplied);
    EXPECT_GT(b.width, 40);
    EXPECT_LT(b.width, 120);
    EXPECT_GE(b.height, 20);
    EXPECT_LT(b.height, 30);
    int full = 0;
    for (int i = 0; i < b.width * b.height; ++i) {
        const unsigned char* p = b.data.getBytes() + i * 4;
        EXPECT_LE(p[0], p[3]);
        EXPECT_LE(p[1], p[3]);
        EXPECT_LE(p[2], p[3]);
        if (p[3] == 128) {
            ++full;
            EXPECT_NEAR(p[0], 100, 1);
            EXPECT_NEAR(p[1], 50, 1);
            EXPECT_NEAR(p[2], 25, 1);
        }
    }
    EXPECT_GT(full, 0) << "fully covered pixels carry the fill alpha";

    // Two lines are twice as tall.
    Bitmap two = render("Hi\nthere", d);
    EXPECT_EQ(two.height, 2 * b.height);
}

TEST(DeviceText, TheBoxPlacesTheTextByTheAlignmentCode) {
    const Size box(200, 100);
    Bitmap measured = render("Hi", definition());
    struct Case {
        Device::TextAlign align;
        int left;  // expected ink column range start, -1 for "don't check"
        int top;
    };
    const int spareX = 200 - measured.width;
    const int spareY = 100 - measured.height;
    const Case cases[] = {
        {Device::TextAlign::TOP_LEFT, 0, 0},
        {Device::TextAlign::CENTER, spareX / 2, spareY / 2},
        {Device::TextAlign::BOTTOM_RIGHT, spareX, spareY},
        {Device::TextAlign::TOP_RIGHT, spareX, 0},
        {Device::TextAlign::LEFT, 0, spareY / 2},
        {Device::TextAlign::BOTTOM, spareX / 2, spareY},
    };
    const auto reference = measured.inkBox();
    for (const Case& c : cases) {
        Bitmap b = render("Hi", definition("Helvetica", 20, box), c.align);
        ASSERT_EQ(b.width, 200);
        ASSERT_EQ(b.height, 100);
        const auto ink = b.inkBox();
        EXPECT_NEAR(ink[0], reference[0] + c.left, 1) << std::hex << int(c.align);
        EXPECT_EQ(ink[1], reference[1] + c.top) << std::hex << int(c.align);
        EXPECT_EQ(ink[3] - ink[1], reference[3] - reference[1]);
    }
}

TEST(DeviceText, WordsWrapAtTheBoxWidth) {
    Bitmap one = render("alpha beta gamma", definition());
    int widest = 0;
    for (const char* word : {"alpha", "beta", "gamma"})
        widest = std::max(widest, render(word, definition()).width);
    ASSERT_GT(render("alpha beta", definition()).width, widest + 1);
    Bitmap wrapped = render("alpha beta gamma", definition("Helvetica", 20, Size(widest + 1, 0)));
    ASSERT_FALSE(wrapped.data.isNull());
    EXPECT_EQ(wrapped.width, widest + 1);
    EXPECT_EQ(wrapped.height, 3 * one.height);
    // A word longer than the line breaks between letters rather than run off: the box's width, wider only
    // by a letter's ink that reaches past it, brought inside.
    Bitmap longWord = render("abcdefghijklmnopqrstuvwxyz", definition("Helvetica", 20, Size(60, 0)));
    EXPECT_GT(longWord.height, 2 * one.height);
    EXPECT_GE(longWord.width, 60);
    EXPECT_LE(longWord.width, 60 + one.height);
    const auto ink = longWord.inkBox();
    EXPECT_TRUE(longWord.width == 60 || ink[0] == 0 || ink[2] == longWord.width - 1) << longWord.width;
}

// Two words a tab, a hyphen or a maqaf joins wrap after what joins them, Hebrew words as Latin ones: at
// every box width too narrow for the whole text and wide enough for each line, the bitmap is the one of
// the text broken there.
TEST(DeviceText, WordsATabOrAHyphenJoinsWrapApart) {
    const auto widthOf = [](const std::string& text) {
        const auto layout =
            host::TextRenderer::shared().layout(text, host::Font::named("Helvetica", 32), 32, 0, 0);
        return layout ? static_cast<int>(std::ceil(layout->width())) : 0;
    };
    for (const fern_test::Joined& row : fern_test::joinedWords()) {
        SCOPED_TRACE(row.what);
        const int widest = widthOf(row.text) - 1;
        const int narrowest = widthOf(row.broken);
        ASSERT_GT(narrowest, 0);
        ASSERT_LT(narrowest, widest);
        for (int width = narrowest; width <= widest; ++width) {
            const FontDefinition box = definition("Helvetica", 32, Size(static_cast<float>(width), 0));
            const Bitmap wrapped = render(row.text.c_str(), box);
            const Bitmap broken = render(row.broken.c_str(), box);
            ASSERT_FALSE(broken.data.isNull());
            EXPECT_TRUE(wrapped.width == broken.width && wrapped.height == broken.height &&
                        wrapped.data.getSize() == broken.data.getSize() &&
                        std::equal(broken.data.getBytes(), broken.data.getBytes() + broken.data.getSize(),
                                   wrapped.data.getBytes()))
                << "at " << width << " pixels";
        }
    }
}

TEST(DeviceText, ChineseTextComesFromTheFallbackFont) {
    Bitmap chinese = render("启动", definition("Helvetica", 24));
    ASSERT_FALSE(chinese.data.isNull());
    // Both letters ink their own half, drawn with the CJK font's letters and advances.
    EXPECT_TRUE(chinese.inkInColumns(0, chinese.width / 2));
    EXPECT_TRUE(chinese.inkInColumns(chinese.width / 2, chinese.width));
    EXPECT_EQ(chinese.width, render("启动", definition("WenQuanYi Zen Hei", 24)).width);

    Bitmap mixed = render("Go 启动", definition("Helvetica", 24));
    ASSERT_FALSE(mixed.data.isNull());
    EXPECT_GT(mixed.width, render("Go", definition("Helvetica", 24)).width + chinese.width);
    EXPECT_TRUE(mixed.inkInColumns(0, mixed.width / 4));
    EXPECT_TRUE(mixed.inkInColumns(mixed.width - chinese.width / 2, mixed.width));

    // Each CJK letter is a word of its own: a narrow box wraps between them.
    Bitmap stacked = render("启动", definition("Helvetica", 24, Size(30, 0)));
    Bitmap single = render("启", definition("Helvetica", 24));
    EXPECT_EQ(stacked.height, 2 * single.height);
}

TEST(DeviceText, FontsAreFoundByTheirBareNameOrFallBack) {
    Bitmap system = render("Hello", definition("NoSuchFontAnywhere", 20));
    Bitmap path = render("Hello", definition("fonts/DejaVu Sans.ttf", 20));
    Bitmap mono = render("Hello", definition("DejaVu Sans Mono", 20));
    ASSERT_FALSE(system.data.isNull());
    ASSERT_FALSE(path.data.isNull());
    ASSERT_FALSE(mono.data.isNull());
    EXPECT_NE(mono.width, path.width) << "a named font is used";
    EXPECT_GT(system.width, 0);
}

TEST(DeviceText, AStrokeGrowsTheCanvasAndDrawsUnderTheFill) {
    FontDefinition d = definition();
    d._fontFillColor = Color3B(0, 0, 255);
    Bitmap plain = render("O", d);
    Bitmap stroked = render("O", outlinedInRed(20, 2.5f));
    ASSERT_FALSE(stroked.data.isNull());
    EXPECT_EQ(stroked.width, plain.width + 6);
    EXPECT_EQ(stroked.height, plain.height + 6);
    bool red = false, blue = false;
    for (int i = 0; i < stroked.width * stroked.height; ++i) {
        const unsigned char* p = stroked.data.getBytes() + i * 4;
        red |= p[0] > 200 && p[3] > 200;
        blue |= p[2] > 200 && p[3] > 200;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    // The outer half of the stroke lies round the plain text's ink (to the pixels it half covers), all of
    // it on the canvas, whatever the font's letter; the text moves down by the margin.
    const auto ink = plain.inkBox(kHalfCovered);
    const auto outlined = stroked.inkBox(kHalfCovered);
    EXPECT_NEAR(outlined[2] - outlined[0], ink[2] - ink[0] + 2 * 1.25, 1);
    EXPECT_NEAR(outlined[3] - outlined[1], ink[3] - ink[1] + 2 * 1.25, 1);
    EXPECT_NEAR(outlined[1], ink[1] + 3 - 1.25, 1);
}

// A stroke wider than the room left of the letter's ink: the text moves right until the stroke's outer
// half is on the canvas, as wide on the left as on the right.
TEST(DeviceText, AStrokedLabelsOutlineIsWholeOnItsLeft) {
    FontDefinition d = definition();
    const auto ink = render("O", d).inkBox(kHalfCovered);
    d._stroke._strokeEnabled = true;
    d._stroke._strokeSize = 10;
    const auto outlined = render("O", d).inkBox(kHalfCovered);
    ASSERT_LT(ink[0], 5) << "the outer half reaches past the canvas's left edge";
    EXPECT_NEAR(outlined[2] - outlined[0], ink[2] - ink[0] + 2 * 5, 1);
}

// A tab reaches the next tab stop, one every 28 pixels of the bitmap (its context has no scale) from the
// line's start: its right end when the paragraph reads right to left. Each part of the text shows as it
// does alone, moved to the stop after the part before it.
TEST(DeviceText, ATabReachesTheNextStopOfTheBitmap) {
    const std::vector<fern_test::Tabbed> rows = fern_test::tabbedTexts();
    // A box with room for the ink of each, the line at its start.
    const FontDefinition roomy = definition("Helvetica", 20, Size(400, 0));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Device::TextAlign align =
            row.rightToLeft ? Device::TextAlign::TOP_RIGHT : Device::TextAlign::TOP_LEFT;
        const Bitmap whole = render(row.text.c_str(), roomy, align);
        ASSERT_EQ(whole.width, 400);
        std::vector<unsigned char> parts(whole.data.getSize());
        int pen = 0;
        for (std::size_t i = 0; i < row.parts.size(); ++i) {
            if (i > 0) pen = (pen / 28 + 1) * 28;
            const Bitmap alone = render(row.parts[i].c_str(), roomy, align);
            ASSERT_EQ(alone.width, whole.width);
            ASSERT_EQ(alone.height, whole.height);
            const int shift = row.rightToLeft ? -pen : pen;
            for (int y = 0; y < alone.height; ++y) {
                for (int x = std::max(0, -shift); x < std::min(alone.width, alone.width - shift); ++x)
                    std::copy_n(alone.pixel(x, y), 4, parts.begin() + (y * whole.width + x + shift) * 4);
            }
            // The part's advance, as the device's string drawing lays it out.
            const auto layout = host::TextRenderer::shared().layout(
                row.parts[i], host::Font::named("Helvetica", 20), 20, 0, 0);
            ASSERT_TRUE(layout);
            pen += static_cast<int>(layout->width());
        }
        EXPECT_TRUE(std::equal(parts.begin(), parts.end(), whole.data.getBytes()));
        EXPECT_GT(whole.inkBox()[0], -1);
    }
}

TEST(DeviceText, NothingToDrawLeavesTheOutputsAlone) {
    Bitmap b;
    b.width = 7;
    b.height = 8;
    b.data = Device::getTextureDataForText(nullptr, definition(), Device::TextAlign::CENTER, b.width,
                                           b.height, b.premultiplied);
    EXPECT_TRUE(b.data.isNull());
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.height, 8);
    EXPECT_FALSE(b.premultiplied);
    // Ill-formed UTF-8 draws what comes before it.
    Bitmap cut = render("ab\xC3(zz", definition());
    Bitmap ab = render("ab", definition());
    EXPECT_EQ(cut.width, ab.width);
    // An absurd box is refused rather than allocated.
    Bitmap huge = render("a", definition("Helvetica", 20, Size(1e9f, 1e9f)));
    EXPECT_TRUE(huge.data.isNull());
}

TEST(DeviceText, TheDensityFollowsTheScreen) {
    EXPECT_EQ(Device::getDPI(), 326) << "the default device is a retina phone";
    EXPECT_EQ(Device::getDPI(), 326);
}

class TextTextureTest : public fern_test::RenderTest {};

TEST_F(TextTextureTest, StringsBecomePremultipliedRgbaTextures) {
    FontDefinition d = definition("Helvetica", 20);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithString("Hello", d));
    EXPECT_GT(texture->getPixelsWide(), 30);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(texture->initWithString("", d));
    d._vertAlignment = static_cast<TextVAlignment>(7);
    EXPECT_FALSE(texture->initWithString("Hello", d));
    texture->release();
}

// A font size that the content scale takes past an int is refused, not converted.
TEST_F(TextTextureTest, AFontSizeScaledPastAnIntIsRefused) {
    Director::getInstance()->setContentScaleFactor(2);
    auto* texture = new Texture2D();
    for (const int size : {INT_MAX, INT_MIN}) {
        EXPECT_FALSE(texture->initWithString("Hello", definition("Helvetica", size))) << size;
    }
    texture->release();
}

// A font size, box or stroke that no canvas holds, a NaN or infinite one and a negative font size are
// refused at once, before anything is worked out from them, and leave the outputs alone; a negative side
// of the box is no bound.
TEST(DeviceText, SizesNoCanvasHoldsAreRefusedAtOnce) {
    struct Case {
        const char* what;
        int fontSize;
        Size box;
        float stroke;  // 0: none
    };
    const Case cases[] = {
        {"font size 4e7", 40000000, Size::ZERO, 0},
        {"negative font size", -20, Size::ZERO, 0},
        {"box 2^32 wide", 20, Size(4294967296.0f, 0), 0},
        {"box 2^32 high", 20, Size(100, 4294967296.0f), 0},
        {"infinite box", 20, Size(INFINITY, INFINITY), 0},
        {"NaN box", 20, Size(NAN, 0), 0},
        {"stroke 1e10", 20, Size::ZERO, 1e10f},
        {"infinite stroke", 20, Size::ZERO, INFINITY},
        {"stroke 20000", 20, Size::ZERO, 20000},
        {"stroke 9000, a canvas 18000 wide", 20, Size::ZERO, 9000},
        {"NaN stroke", 20, Size::ZERO, NAN},
    };
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const double start = threadSeconds();
    for (const Case& c : cases) {
        FontDefinition d = definition("Helvetica", c.fontSize, c.box);
        d._stroke._strokeEnabled = c.stroke != 0;
        d._stroke._strokeSize = c.stroke;
        Bitmap b;
        b.data = Device::getTextureDataForText("Hi \xF0\x9F\x98\x80", d, Device::TextAlign::CENTER, b.width,
                                               b.height, b.premultiplied);
        EXPECT_TRUE(b.data.isNull()) << c.what;
        EXPECT_EQ(b.width, -1) << c.what;
        EXPECT_EQ(b.height, -1) << c.what;
    }
    EXPECT_LT(threadSeconds() - start, fern_test::timeAllowed(0.1));
    Bitmap unbounded = render("Hi", definition("Helvetica", 20, Size(-5, -5)));
    EXPECT_EQ(unbounded.width, render("Hi", definition()).width);
}

// A stroke of a negative width, however wide, is none: the text is drawn as without one.
TEST(DeviceText, ANegativeStrokeDrawsTheTextWithoutOne) {
    FontDefinition d = definition();
    d._fontFillColor = Color3B(0, 0, 255);
    const Bitmap plain = render("Hi", d);
    ASSERT_FALSE(plain.data.isNull());
    for (const float stroke : {-3.0f, -0.5f, -1e10f, -INFINITY}) {
        const Bitmap b = render("Hi", outlinedInRed(20, stroke));
        ASSERT_FALSE(b.data.isNull()) << stroke;
        EXPECT_EQ(b.width, plain.width) << stroke;
        EXPECT_EQ(b.height, plain.height) << stroke;
        EXPECT_EQ(std::memcmp(b.data.getBytes(), plain.data.getBytes(), plain.data.getSize()), 0) << stroke;
    }
}

// A stroke many times wider than the letters: the canvas grows by twice its width, the fill is drawn over
// it, and the stroke around.
TEST(DeviceText, AStrokeManyTimesTheFontGrowsTheCanvasByTwiceItsWidth) {
    FontDefinition d = definition("Helvetica", 20);
    d._fontFillColor = Color3B(0, 0, 255);
    const Bitmap plain = render("Hi", d);
    ASSERT_FALSE(plain.data.isNull());
    for (const float stroke : {21.0f, 40.5f, 160.0f}) {
        const Bitmap b = render("Hi", outlinedInRed(20, stroke));
        ASSERT_FALSE(b.data.isNull()) << stroke;
        const int grown = 2 * static_cast<int>(std::ceil(stroke));
        EXPECT_EQ(b.width, plain.width + grown) << stroke;
        EXPECT_EQ(b.height, plain.height + grown) << stroke;
        int red = 0, blue = 0;
        for (int i = 0; i < b.width * b.height; ++i) {
            const unsigned char* p = b.data.getBytes() + i * 4;
            red += p[0] > 200 && p[2] < 40 && p[3] > 200;
            blue += p[2] > 200 && p[0] < 40 && p[3] > 200;
        }
        EXPECT_GT(blue, 20) << stroke;
        EXPECT_GT(red, static_cast<int>(stroke) * 10) << stroke;
    }
}

// What a stroke of `width` pixels covers of a blue text stroked red: every pixel within its reach of the
// letters' pixels (those the fill covers at least half) that the stroke leaves not wholly drawn, every
// pixel past its reach that it draws, and the pixels it draws in part (its antialiased edge).
struct Reach {
    int open = 0;
    int past = 0;
    int edge = 0;
};
Reach reachOf(const Bitmap& b, double width) {
    std::vector<std::pair<int, int>> letters;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.pixel(x, y)[2] >= 128) letters.push_back({x, y});
        }
    }
    // Half a pixel of the letters' edge and a pixel of the stroke's on either side.
    const double inner = width / 2 - 1.5;
    const double outer = width / 2 + 1.5;
    Reach reach;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            double nearest = INFINITY;
            for (const auto& [lx, ly] : letters) nearest = std::min(nearest, std::hypot(x - lx, y - ly));
            const int alpha = b.pixel(x, y)[3];
            reach.open += nearest <= inner && alpha < 255;
            reach.past += nearest > outer && alpha > 0;
            reach.edge += alpha > 0 && alpha < 255;
        }
    }
    return reach;
}

// An outline of any width covers what a round pen that wide drawn along the letters' outline covers:
// everything within half its width of the letters, with no hole in it and nothing past it, its edge
// antialiased, however many times wider than the letters it is.
TEST(DeviceText, AnOutlineOfAnyWidthCoversAllWithinItsReachOfTheLetters) {
    struct Case {
        const char* text;
        int size;
        float stroke;
    };
    const Case cases[] = {
        {"Hi", 16, 32},
        {"Hi", 16, 40},
        {"Hi", 16, 48},
        {"Hi", 16, 64},
        {"Hi", 16, 128},
        {"o", 12, 48},
        {"O", 16, 64},
        {"0", 14, 42},
        {"e", 12, 36},
        // As wide as the letters are high: the counter of a small letter is within its reach too.
        {"o", 12, 12},
        {"e", 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" " << c.size << " outlined " << c.stroke);
        const Bitmap b = render(c.text, outlinedInRed(c.size, c.stroke));
        ASSERT_FALSE(b.data.isNull());
        const Reach reach = reachOf(b, c.stroke);
        EXPECT_EQ(reach.open, 0);
        EXPECT_EQ(reach.past, 0);
        EXPECT_GT(reach.edge, 2 * c.stroke);
    }
}

// FNV-1a of a bitmap's size and pixels.
std::uint64_t checksum(const Bitmap& b) {
    std::uint64_t hash = 14695981039346656037u;
    const auto add = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211u; };
    for (const int side : {b.width, b.height}) {
        for (int i = 0; i < 4; ++i) add(static_cast<unsigned char>(side >> (8 * i)));
    }
    for (ssize_t i = 0; i < b.data.getSize(); ++i) add(b.data.getBytes()[i]);
    return hash;
}

// An ordinary outline, of a few pixels, is drawn as it always was: the checksums of these bitmaps as
// they were drawn before outlines wider than their letters were drawn whole.
TEST(DeviceText, AnOrdinaryOutlineIsDrawnAsBefore) {
    struct Case {
        const char* text;
        int size;
        float stroke;
        std::uint64_t checksum;
    };
    const Case cases[] = {
        {"Outline 0e@8", 12, 1, 0xa71ee6d39527e3e1},
        {"Outline 0e@8", 12, 2, 0x8c7fef69fcee239f},
        {"Outline 0e@8", 12, 3, 0x551d97fc7d9d7501},
        {"Outline 0e@8", 12, 4, 0x98c03a9709ed2623},
        {"Outline 0e@8", 20, 1, 0x5e152135e81d3042},
        {"Outline 0e@8", 20, 2, 0xa821a1ff2d3ba3ac},
        {"Outline 0e@8", 20, 2.5f, 0x0d60fb49cfd0e93c},
        {"Outline 0e@8", 20, 3, 0x589da9e6c6436652},
        {"Outline 0e@8", 20, 4, 0xdd72662abe069fcc},
        {"Hi", 33, 1, 0x9985a3304b20efc1},
        {"Hi", 33, 3, 0xa61a5840253bca51},
        {"Hi", 33, 4, 0x5dc8643eca3dd349},
    };
    for (const Case& c : cases) {
        const Bitmap b = render(c.text, outlinedInRed(c.size, c.stroke));
        ASSERT_FALSE(b.data.isNull());
        EXPECT_EQ(checksum(b), c.checksum) << "\"" << c.text << "\" " << c.size << " outlined " << c.stroke
                                           << ": 0x" << std::hex << checksum(b);
    }
}

}  // namespace
