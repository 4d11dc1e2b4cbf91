// The nine-slice sprite drawn for real offscreen: corners stay exact, edges and centre stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/SpriteTestKit.h"
#include "base/AutoreleasePool.h"
#include "renderer/ImageFixtures.h"
#include "support/TemporaryFolder.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"
#include "ui/Scale9Sprite.h"

using fern::Rect;
using fern::Size;
using fern::Sprite;
using fern::Vec2;
using fern::ui::Scale9Sprite;

namespace {

// One colour per cell of a 3 x 3 grid, named by where the cell sits.
struct Cell {
    // Printed when a probe of expectGrid fails, so the message tells which cell was expected at
    // that pixel.
    const char* name;
    Pixel colour;
};
// The nine colours are all different, opaque and not black, so a misplaced cell cannot pass for
// its neighbour or for the empty background.
const Cell kTopLeft{"top-left", {255, 0, 0, 255}};
const Cell kTop{"top", {0, 255, 0, 255}};
const Cell kTopRight{"top-right", {0, 0, 255, 255}};
const Cell kLeft{"left", {255, 255, 0, 255}};
const Cell kCentre{"centre", {255, 0, 255, 255}};
const Cell kRight{"right", {0, 255, 255, 255}};
const Cell kBottomLeft{"bottom-left", {255, 128, 0, 255}};
const Cell kBottom{"bottom", {128, 0, 255, 255}};
const Cell kBottomRight{"bottom-right", {255, 255, 255, 255}};

// The cell at (x, y) of a 90 x 60 picture in cells of 30 x 20, y down.
const Pixel& gridColour(int x, int y) {
    // Rows run top first and columns left to right. Integer division picks the cell: (45, 10)
    // gives rows[0][1], the green top cell. x must lie in 0..89 and y in 0..59, since x = 90 or y
    // = 60 would index past the table.
    static const Cell* const rows[3][3] = {
        {&kTopLeft, &kTop, &kTopRight}, {&kLeft, &kCentre, &kRight}, {&kBottomLeft, &kBottom, &kBottomRight}};
    return rows[y / 20][x / 30]->colour;
}

// A test builds its picture with grid(), usually through sliced(), shows it for a frame and reads
// pixels back. The constants shared by grid() and expectGrid() let the uploaded texels and the
// expected pixels be compared exactly.
class Scale9SpriteTest : public fern_test::RenderTest {
protected:
    // What the test made goes while its GL context is current: a program it frees later would take a name
    // that a later context reuses.
    void TearDown() override {
        fern::PoolManager::getInstance()->getCurrentPool()->clear();
        RenderTest::TearDown();
    }

    // 90 x 60 texels in cells of 30 x 20, rows top first.
    fern::Texture2D* grid() {
        // Four bytes a texel, appended row by row from the top, which makes 90 x 60 x 4 = 21600
        // bytes. The y loop has to stay the outer one to keep that order.
        sprite_test::Rgba pixels;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 90; ++x) {
                const Pixel& p = gridColour(x, y);
                pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
            }
        }
        return sprite_test::texture("grid", 90, 60, pixels);
    }

    // The insets rectangle is the centre cell, measured from the picture's top left corner; the
    // borders are what remains. Rect(30, 20, 30, 20) leaves 90 - 30 - 30 = 30 on the right and 60
    // - 20 - 20 = 20 at the bottom. The zero rectangle before it stands for the whole picture, as
    // the 90 x 60 content sizes in the tests show.
    Scale9Sprite* sliced(const Rect& capInsets) {
        Scale9Sprite* sprite = Scale9Sprite::create();
        sprite->init(Sprite::createWithTexture(grid()), Rect::ZERO, capInsets);
        return sprite;
    }

    // Where each cell's colour must show for a picture covering `box`, probing the cells' middles, both
    // sides of every inner corner, and just outside.
    void expectGrid(const Rect& box) {
        // Read-back coordinates have y up, so y0 is the bottom edge here, although the grid itself
        // is laid out top row first.
        const float x0 = box.origin.x, y0 = box.origin.y;
        const float x1 = x0 + box.size.width, y1 = y0 + box.size.height;
        const float mx = x0 + box.size.width / 2, my = y0 + box.size.height / 2;
        struct Probe {
            float x, y;
            // A reference is enough, as the cells are constants that outlive the probe table.
            const Cell& cell;
        };
        // The box is half open: x0 is the first covered column and x1 the first one past it. With
        // x0 = 10 and a width of 300, x1 is 310, the right corners cover 280..309, and x1 - 31 =
        // 279 is the last column of the top edge. The box must be wider than 60 and taller than
        // 40, or the middle probes would miss the centre.
        const Probe probes[] = {
            {x0 + 15, y0 + 10, kBottomLeft},
            {mx, y0 + 10, kBottom},
            {x1 - 15, y0 + 10, kBottomRight},
            {x0 + 15, my, kLeft},
            {mx, my, kCentre},
            {x1 - 15, my, kRight},
            {x0 + 15, y1 - 10, kTopLeft},
            {mx, y1 - 10, kTop},
            {x1 - 15, y1 - 10, kTopRight},
            // The corners keep 30 x 20 exactly.
            {x0 + 29, y0 + 19, kBottomLeft},
            {x0 + 30, y0 + 19, kBottom},
            {x0 + 29, y0 + 20, kLeft},
            {x1 - 30, y1 - 20, kTopRight},
            {x1 - 31, y1 - 20, kTop},
            {x1 - 30, y1 - 21, kRight},
            {x0, y0, kBottomLeft},
            {x1 - 1, y1 - 1, kTopRight},
        };
        // The casts drop any fraction, so a box has to start and end on whole pixels for the
        // corner probes to be exact.
        for (const Probe& probe : probes) {
            EXPECT_EQ(readPixel(int(probe.x), int(probe.y)), probe.cell.colour)
                << probe.cell.name << " at (" << probe.x << ", " << probe.y << ")";
        }
        // These four are the nearest pixels outside the box, which therefore has to keep at least
        // one pixel away from the surface's border.
        EXPECT_EQ(readPixel(int(x0) - 1, int(my)), kBlack) << "left of the picture";
        EXPECT_EQ(readPixel(int(x1), int(my)), kBlack) << "right of the picture";
        EXPECT_EQ(readPixel(int(mx), int(y1)), kBlack) << "above the picture";
        EXPECT_EQ(readPixel(int(mx), int(y0) - 1), kBlack) << "below the picture";
    }
};

TEST_F(Scale9SpriteTest, SlicesAreScaledSoTheCornersKeepTheirSize) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60));
    sprite->setContentSize(Size(300, 100));
    // Sorted before the list is read, because the checks below pick slices by their index.
    sprite->sortAllProtectedChildren();

    const auto& slices = sprite->getProtectedChildren();
    // An assertion that stops the test, since the at() calls below need all nine slices.
    ASSERT_EQ(slices.size(), 9u);
    // Made centre first; the corners last.
    Sprite* centre = static_cast<Sprite*>(slices.at(0));
    // The stretched centre starts after the left and bottom borders: 30 + (300 - 60) / 2 = 150 and
    // 20 + (100 - 40) / 2 = 50.
    EXPECT_EQ(centre->getPosition(), Vec2(150, 50));
    // What the borders leave over, divided by the cell's own size: (300 - 30 - 30) / 30 = 8
    // across, and (100 - 20 - 20) / 20 = 3 down.
    EXPECT_FLOAT_EQ(centre->getScaleX(), 8);
    EXPECT_FLOAT_EQ(centre->getScaleY(), 3);
    // Index 0 is the centre and 5 to 8 are the corners, which leaves 1 to 4 for the edges.
    for (size_t i = 5; i < 9; ++i) {
        EXPECT_EQ(slices.at(i)->getContentSize(), Size(30, 20)) << "corner " << i;
        EXPECT_FLOAT_EQ(slices.at(i)->getScaleX(), 1);
        EXPECT_FLOAT_EQ(slices.at(i)->getScaleY(), 1);
    }
}

TEST_F(Scale9SpriteTest, AStretchedPictureKeepsItsCornersExactAtEverySize) {
    struct Case {
        const char* name;
        Rect insets;
        Size size;
        Vec2 position;
    };
    // Sizes and positions are paired so that each box falls on whole pixels: the tall one starts
    // at 70 - 50 = 20 and 200 - 120 = 80. Zero insets cut 90 x 60 into cells of 30 x 20, the same
    // as the explicit insets, so one expectGrid serves all four cases.
    const Case cases[] = {
        {"wide", Rect(30, 20, 30, 20), Size(300, 100), Vec2(160, 60)},
        {"tall", Rect(30, 20, 30, 20), Size(100, 240), Vec2(70, 200)},
        {"natural size", Rect(30, 20, 30, 20), Size(90, 60), Vec2(200, 400)},
        {"zero insets cut thirds", Rect::ZERO, Size(150, 100), Vec2(160, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the black probes could hit an earlier picture: the tall case looks below
        // itself at (70, 79), inside the area the wide case covered.
        clearSurface();
        Scale9Sprite* sprite = sliced(c.insets);
        sprite->setContentSize(c.size);
        sprite->setPosition(c.position);
        sprite_test::showFrame({sprite});
        // Centred on its position.
        expectGrid(Rect(c.position.x - c.size.width / 2, c.position.y - c.size.height / 2, c.size.width,
                        c.size.height));
    }
}

TEST_F(Scale9SpriteTest, TheWholeImageModeScalesThePictureAboutItsCentre) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    // Leaving slice mode drops the nine slices, while the content size stays that of the picture.
    sprite->setScale9Enabled(false);
    EXPECT_TRUE(sprite->getProtectedChildren().empty());
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60));
    // The node's scale acts about its centred anchor, so the picture spans 160 - 90 = 70 to 249
    // across and 240 - 60 = 180 to 299 up.
    sprite->setScale(2);
    sprite->setPosition(Vec2(160, 240));
    sprite_test::showFrame({sprite});

    // 180 x 120 with every cell doubled: corners 60 x 40.
    const int x0 = 70, y0 = 180;
    EXPECT_EQ(readPixel(x0, y0), kBottomLeft.colour);
    EXPECT_EQ(readPixel(x0 + 59, y0 + 39), kBottomLeft.colour);
    EXPECT_EQ(readPixel(x0 + 60, y0 + 39), kBottom.colour);
    EXPECT_EQ(readPixel(x0 + 90, y0 + 60), kCentre.colour);
    EXPECT_EQ(readPixel(x0 + 179, y0 + 119), kTopRight.colour);
    // The doubled right column starts at 2 x 60 = 120 and the top row at 2 x 40 = 80, so this is
    // the corner's innermost pixel and the next probe, one to the left, already belongs to the top
    // edge.
    EXPECT_EQ(readPixel(x0 + 120, y0 + 80), kTopRight.colour);
    EXPECT_EQ(readPixel(x0 + 119, y0 + 80), kTop.colour);
    EXPECT_EQ(readPixel(x0 - 1, y0 + 60), kBlack);
    EXPECT_EQ(readPixel(x0 + 180, y0 + 60), kBlack);

    // Back to slicing: the picture is cut again.
    sprite->setScale9Enabled(true);
    EXPECT_EQ(sprite->getProtectedChildren().size(), 9u);
}

TEST_F(Scale9SpriteTest, ANewContentSizeMovesTheWholeImageWithoutScalingIt) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    sprite->setScale9Enabled(false);
    sprite->setAnchorPoint(Vec2(0, 0));
    // The inner image follows the node's anchor, which is what places it at the lower left of the
    // larger box below.
    EXPECT_EQ(sprite->getSprite()->getAnchorPoint(), Vec2(0, 0));
    sprite->setContentSize(Size(200, 100));
    sprite->setPosition(Vec2(10, 10));
    sprite_test::showFrame({sprite});

    EXPECT_EQ(readPixel(10, 10), kBottomLeft.colour);
    // Still 90 x 60 from (10, 10), so the last covered pixel is (99, 69). The next probe, at x =
    // 100, lies inside the 200 x 100 content box but outside the picture, and must stay empty.
    EXPECT_EQ(readPixel(99, 69), kTopRight.colour);
    EXPECT_EQ(readPixel(100, 40), kBlack);
}

// A centre 0 wide leaves 90 - 30 = 60 for the right border. Stretching the middle column would
// divide the free 200 - 30 - 60 = 110 points by 0, so the three slices of that column are left out
// and the other six must still get usable numbers.
TEST_F(Scale9SpriteTest, AZeroSizedCentreCellPlacesTheRestWithoutDividingByZero) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 0, 20));
    sprite->setContentSize(Size(200, 100));
    sprite->sortAllProtectedChildren();
    // Top, bottom and centre have no pixels.
    EXPECT_EQ(sprite->getProtectedChildren().size(), 6u);
    for (fern::Node* slice : sprite->getProtectedChildren()) {
        // An infinite or NaN position or scale would show here, where a drawn frame might just
        // miss the slice.
        EXPECT_TRUE(std::isfinite(slice->getPosition().x) && std::isfinite(slice->getPosition().y));
        EXPECT_TRUE(std::isfinite(slice->getScaleX()) && std::isfinite(slice->getScaleY()));
    }
}

TEST_F(Scale9SpriteTest, GreyDrawsEverySliceWithTheGreyProgramAndNormalRestoresIt) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    sprite->setPosition(Vec2(160, 240));
    sprite->setState(Scale9Sprite::State::GRAY);
    const std::string grey = fern::GLProgram::ShaderName::UI_GRAYSCALE;
    for (fern::Node* slice : sprite->getProtectedChildren()) {
        // The programs are compared rather than the states that hold them, so a slice may have a
        // state of its own.
        EXPECT_EQ(slice->getGLProgramState()->getGLProgram(),
                  fern::GLProgramState::getOrCreateWithGLProgramName(grey)->getGLProgram());
    }
    sprite_test::showFrame({sprite});
    // Red becomes its luminance.
    const Pixel topLeft = readPixel(160 - 45 + 15, 240 + 30 - 10);
    // About 0.21 of the red's 255, with a tolerance of 1 for rounding in the shader and the
    // surface.
    EXPECT_NEAR(topLeft.r, 54, 1);
    EXPECT_EQ(topLeft.r, topLeft.g);
    EXPECT_EQ(topLeft.g, topLeft.b);

    sprite->setState(Scale9Sprite::State::NORMAL);
    clearSurface();
    // The sprite is already in the scene that showFrame made, so another turn of the main loop
    // redraws it; the surface was cleared to get rid of the grey frame.
    fern::Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(160 - 45 + 15, 240 + 30 - 10), kTopLeft.colour);
}

TEST_F(Scale9SpriteTest, ATrimmedRotatedSheetFrameIsSlicedFromItsTurnedPixelsAndDrawnUpright) {
    // The grid with its 10 transparent left columns trimmed away (80 x 60 remain, their middle 5 points
    // right of the picture's), stored a quarter turn round in a 64 x 96 sheet at (2, 4): the picture's
    // point (a, b), y down, is the sheet's texel (2 + 60 - 1 - b, 4 - 10 + a).
    sprite_test::Rgba sheet;
    for (int ty = 0; ty < 96; ++ty) {
        for (int tx = 0; tx < 64; ++tx) {
            // The mapping above solved for the picture's point. Texel (61, 4) gives a = 10 and b =
            // 0, the topmost point of the first column that was kept.
            const int a = ty + 6, b = 59 - (tx - 2);
            // The stored area is 60 wide and 80 high, as width and height change places in the
            // turn. The test must come before the colour lookup: row 95 would give a = 101, past
            // the grid's last column.
            const bool inside = tx >= 2 && tx < 62 && ty >= 4 && ty < 84;
            const Pixel p = inside ? gridColour(a, b) : Pixel{0, 0, 0, 0};
            sheet.insert(sheet.end(), {p.r, p.g, p.b, p.a});
        }
    }
    fern::Texture2D* texture = sprite_test::texture("sheet", 64, 96, sheet);
    // The rectangle takes its origin from the sheet but its size, 80 x 60, from the picture before
    // the turn. Registering the frame under a name lets the sprite find it by that name below.
    fern::SpriteFrameCache::getInstance()->addSpriteFrame(
        fern::SpriteFrame::createWithTexture(texture, Rect(2, 4, 80, 60), true, Vec2(5, 0), Size(90, 60)),
        "turned.png");

    Scale9Sprite* sprite = Scale9Sprite::create();
    // The insets refer to the untrimmed 90 x 60 picture, so the left border of 30 includes the 10
    // trimmed columns and has 20 with pixels in them.
    ASSERT_TRUE(sprite->initWithSpriteFrameName("turned.png", Rect(30, 20, 30, 20)));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60)) << "the untrimmed size";
    sprite->setContentSize(Size(200, 100));
    sprite->setPosition(Vec2(160, 240));
    sprite_test::showFrame({sprite});

    // Centred on (160, 240): 160 - 100 = 60 and 240 - 50 = 190 are the lower left corner.
    const int x0 = 60, y0 = 190, x1 = 260, y1 = 290;
    // The trimmed columns stay empty; every cell is where it belongs, corners 30 x 20 (the left ones 20 x
    // 20).
    EXPECT_EQ(readPixel(x0 + 5, y0 + 50), kBlack);
    // Column 9 is the last trimmed one and column 10 the first with pixels. The gap keeps its
    // width of 10 because it belongs to an unstretched border.
    EXPECT_EQ(readPixel(x0 + 9, y0 + 10), kBlack);
    EXPECT_EQ(readPixel(x0 + 10, y0 + 10), kBottomLeft.colour);
    EXPECT_EQ(readPixel(x0 + 29, y0 + 19), kBottomLeft.colour);
    EXPECT_EQ(readPixel(x0 + 30, y0 + 19), kBottom.colour);
    EXPECT_EQ(readPixel(x0 + 29, y0 + 20), kLeft.colour);
    EXPECT_EQ(readPixel(x0 + 20, y1 - 10), kTopLeft.colour);
    EXPECT_EQ(readPixel(100, 240), kCentre.colour);
    EXPECT_EQ(readPixel(x1 - 15, y0 + 50), kRight.colour);
    EXPECT_EQ(readPixel(x1 - 30, y1 - 20), kTopRight.colour);
    EXPECT_EQ(readPixel(x1 - 31, y1 - 20), kTop.colour);
    EXPECT_EQ(readPixel(x1 - 1, y1 - 1), kTopRight.colour);
    EXPECT_EQ(readPixel(x1 - 1, y0), kBottomRight.colour);
    EXPECT_EQ(readPixel(x1, y0 + 50), kBlack);
    EXPECT_EQ(readPixel(150, y1), kBlack);

    // An unknown frame name is a failure, unlike a missing file, for which initWithFile still
    // returns true.
    EXPECT_FALSE(Scale9Sprite::create()->initWithSpriteFrameName("absent.png"));
}

TEST_F(Scale9SpriteTest, ANinePatchImageBringsItsInsetsAndLosesItsMarkerBorder) {
    // The grid inside a one-texel border: the top row marks the centre columns, the left column the centre
    // rows; the rest of the border is transparent.
    const int width = 92, height = 62;
    image_fixtures::Bytes rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel p{0, 0, 0, 0};
            // The picture sits one texel in from each side, hence the shift by 1 in the lookup.
            if (x > 0 && y > 0 && x < width - 1 && y < height - 1) {
                p = gridColour(x - 1, y - 1);
            } else if ((y == 0 && x >= 31 && x < 61) || (x == 0 && y >= 21 && y < 41)) {
                // Marked columns 31..60 and rows 21..40 are the picture's columns 30..59 and rows
                // 20..39 once the border is gone, that is, a centre cell of Rect(30, 20, 30, 20).
                p = Pixel{0, 0, 0, 255};
            }
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    }
    const auto png = image_fixtures::encodePng({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba});
    fern_test::TemporaryFolder folder;
    const std::string file = folder.write("button.9.png", std::string(png.begin(), png.end()));
    // Loaded ahead of the sprite so that nearest sampling can be set on the cached texture. With
    // smoothing, pixels beside a cell boundary would blend two colours and fail the exact
    // comparison.
    fern::Director::getInstance()->getTextureCache()->addImage(file)->setAliasTexParameters();

    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(sprite->initWithFile(file));
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60)) << "the border is not part of the picture";
    sprite->setContentSize(Size(300, 100));
    sprite->setPosition(Vec2(160, 240));
    sprite_test::showFrame({sprite});
    expectGrid(Rect(10, 190, 300, 100));
}

TEST_F(Scale9SpriteTest, FlippingMirrorsThePictureInPlaceAndKeepsTheScalePositive) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    sprite->setContentSize(Size(300, 100));
    sprite->setPosition(Vec2(160, 240));
    sprite->setFlippedX(true);
    EXPECT_TRUE(sprite->isFlippedX());
    // The flip is kept apart from the scale that callers see, so no negative factor appears here.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1);
    sprite->setScale(1);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1) << "a new scale keeps the flip";
    sprite_test::showFrame({sprite});

    // The picture still covers 10..309, with left and right exchanged: the bottom right cell shows
    // at the left, and the bottom left corner takes columns 280..309 at its unstretched width of
    // 30.
    EXPECT_EQ(readPixel(10 + 15, 190 + 10), kBottomRight.colour);
    EXPECT_EQ(readPixel(310 - 15, 190 + 10), kBottomLeft.colour);
    EXPECT_EQ(readPixel(310 - 30, 190 + 19), kBottomLeft.colour);
    EXPECT_EQ(readPixel(310 - 31, 190 + 19), kBottom.colour);

    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    clearSurface();
    fern::Director::getInstance()->mainLoop();
    // With the horizontal flip undone, top and bottom alone change places, so the lower left reads
    // the top left colour.
    EXPECT_EQ(readPixel(10 + 15, 190 + 10), kTopLeft.colour);
    EXPECT_EQ(readPixel(310 - 15, 290 - 10), kBottomRight.colour);
}

TEST_F(Scale9SpriteTest, ColourAndOpacityReachTheSlicesAndTheImage) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    sprite->setPosition(Vec2(160, 240));
    // The tint multiplies each texel, so the white cell turns into exactly the tint, which makes
    // it the one to probe.
    sprite->setColor(fern::Color3B(255, 0, 0));
    sprite_test::showFrame({sprite});
    // The white corner takes the tint.
    EXPECT_EQ(readPixel(160 + 45 - 15, 240 - 30 + 10), (Pixel{255, 0, 0, 255}));
    for (fern::Node* slice : sprite->getProtectedChildren()) {
        EXPECT_EQ(slice->getDisplayedColor(), fern::Color3B(255, 0, 0));
    }
    EXPECT_EQ(sprite->getSprite()->getDisplayedColor(), fern::Color3B(255, 0, 0));

    sprite->setOpacity(100);
    EXPECT_EQ(sprite->getSprite()->getDisplayedOpacity(), 100);
    // Switched on first, so that switching off is a real change from a known state.
    sprite->setCascadeOpacityEnabled(true);
    sprite->setCascadeOpacityEnabled(false);
    // The slices are let go; the image keeps its last opacity.
    for (fern::Node* slice : sprite->getProtectedChildren()) EXPECT_EQ(slice->getDisplayedOpacity(), 255);
    EXPECT_EQ(sprite->getSprite()->getDisplayedOpacity(), 100);

    sprite->setCascadeColorEnabled(true);
    sprite->setCascadeColorEnabled(false);
    for (fern::Node* slice : sprite->getProtectedChildren()) {
        EXPECT_EQ(slice->getDisplayedColor(), fern::Color3B::WHITE);
    }
    // Ending the cascade resets the slices to white but leaves the node's own tint alone.
    EXPECT_EQ(sprite->getDisplayedColor(), fern::Color3B(255, 0, 0)) << "its own colour stays";

    // A new picture keeps the colour and opacity the node had.
    sprite->setOpacity(50);
    // Cutting again replaces the slices. The new ones must start with the node's opacity and
    // colour even though both cascades were switched off above.
    sprite->setCapInsets(Rect(10, 10, 70, 40));
    for (fern::Node* slice : sprite->getProtectedChildren()) {
        EXPECT_EQ(slice->getDisplayedOpacity(), 50);
        EXPECT_EQ(slice->getDisplayedColor(), fern::Color3B(255, 0, 0));
    }
}

TEST_F(Scale9SpriteTest, NewInsetsCutThePictureAgainAtTheSameSize) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    sprite->setPreferredSize(Size(300, 100));
    EXPECT_EQ(sprite->getPreferredSize(), Size(300, 100));
    sprite->setCapInsets(Rect(10, 5, 60, 40));
    EXPECT_EQ(sprite->getContentSize(), Size(300, 100));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 10);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), 5);
    // The far borders are derived from the picture's size: 90 - 10 - 60 = 20 on the right and 60 -
    // 5 - 40 = 15 at the bottom.
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 20);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 15);
    sprite->setPosition(Vec2(160, 240));
    sprite_test::showFrame({sprite});
    // Corners 10 x 5 and 20 x 15 now; the edges take the rest of the old cells.
    EXPECT_EQ(readPixel(10, 190), kBottomLeft.colour);
    EXPECT_EQ(readPixel(309, 289), kTopRight.colour);
    // The innermost pixel of the new 20 x 15 corner, which covers 290..309 across and 190..204 up.
    EXPECT_EQ(readPixel(309 - 19, 190 + 14), kBottomRight.colour);
    EXPECT_EQ(readPixel(19, 289), kTopLeft.colour);

    // A frame brings its own picture.
    sprite->setSpriteFrame(fern::SpriteFrame::createWithTexture(grid(), Rect(0, 0, 90, 60)),
                           Rect(30, 20, 30, 20));
    // A new frame resets the size to its own, dropping the 300 x 100 set earlier, whereas new
    // insets kept it.
    EXPECT_EQ(sprite->getContentSize(), Size(90, 60));
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 30);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 20);
}

TEST_F(Scale9SpriteTest, TheSlicesRunWithTheNodeAndTakeItsCameraMask) {
    Scale9Sprite* sprite = sliced(Rect(30, 20, 30, 20));
    // The slices and the inner image take the mask even with false as the second argument, as they
    // are parts of the sprite and not children added to it.
    sprite->setCameraMask(4, false);
    EXPECT_EQ(sprite->getSprite()->getCameraMask(), 4);
    for (fern::Node* slice : sprite->getProtectedChildren()) EXPECT_EQ(slice->getCameraMask(), 4);
    sprite->setCameraMask(1, true);

    fern::Scene* scene = sprite_test::showFrame({sprite});
    for (fern::Node* slice : sprite->getProtectedChildren()) EXPECT_TRUE(slice->isRunning());
    // Removal makes the scene give up its reference, which may be the last one. This extra one
    // keeps the sprite alive for the loop below and is given back by release().
    sprite->retain();
    scene->removeChild(sprite);
    for (fern::Node* slice : sprite->getProtectedChildren()) EXPECT_FALSE(slice->isRunning());
    sprite->release();
}

TEST_F(Scale9SpriteTest, AnEmptySpriteDrawsNothingAndTakesPicturesLater) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    EXPECT_EQ(sprite->getSprite(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Output printed while the file is looked for is caught and thrown away, to keep it out of the
    // test log.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sprite->initWithFile("no such picture.png")) << "a missing file is no failure";
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sprite->getSprite(), nullptr);
    // With no picture there is nothing to cut, so new insets and both mode switches must pass
    // without creating slices.
    sprite->setCapInsets(Rect(1, 1, 1, 1));
    sprite->setScale9Enabled(false);
    sprite->setScale9Enabled(true);
    EXPECT_TRUE(sprite->getProtectedChildren().empty());

    // The same sprite can be given a picture afterwards; zero insets cut it into thirds, which
    // gives the nine slices.
    EXPECT_TRUE(sprite->init(Sprite::createWithTexture(grid()), Rect::ZERO, Rect::ZERO));
    EXPECT_EQ(sprite->getProtectedChildren().size(), 9u);
    EXPECT_EQ(sprite->getBlendFunc(), fern::BlendFunc::BLEND_STRAIGHT);
}

}  // namespace
