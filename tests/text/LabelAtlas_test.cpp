/*
 * Checks LabelAtlas, which draws each byte of a string as one quad cut from a grid of equal cells
 * in an image. Each test writes its digit strip first, then creates a label and reads either the
 * quads in its texture atlas or the pixels of a rendered frame. A byte's cell is its distance from
 * the first character, so both texture coordinates and grey levels can be worked out from the
 * string.
 */
#include <gtest/gtest.h>

#include "LabelTestKit.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "text/LabelAtlas.h"

using namespace fern;
using label_test::Surface;

namespace {

class LabelAtlasTest : public label_test::LabelTest {
protected:
    // Ten digit cells of 10 x 32 in a row; digit d is drawn in grey level 20 * (d + 1).
    void writeDigits(int width = 100, const std::string& name = "digits.png") {
        image_fixtures::Bytes rgba;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < width; ++x) {
                // Integer division picks the cell: x = 35 is in cell 3, so its level is 20 * 4 =
                // 80.
                const auto level = static_cast<unsigned char>(20 * (x / 10 + 1));
                rgba.insert(rgba.end(), {level, level, level, 255});
            }
        }
        text_fixtures::writePng(folder, name, width, 32, rgba);
    }
};

TEST_F(LabelAtlasTest, OneQuadPerByteFromItsCell) {
    writeDigits();
    LabelAtlas* label = LabelAtlas::create("123", "digits.png", 10, 32, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(30, 32));
    TextureAtlas* atlas = label->getTextureAtlas();
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(label->getQuadsToDraw(), 3);
    const V3F_C4B_T2F_Quad& first = atlas->getQuads()[0];
    // '1' is cell 1 of the ten in a row, so it spans u from 0.1 to 0.2.
    EXPECT_FLOAT_EQ(first.tl.texCoords.u, 0.1f);
    EXPECT_FLOAT_EQ(first.tr.texCoords.u, 0.2f);
    EXPECT_FLOAT_EQ(first.tl.texCoords.v, 0);
    EXPECT_FLOAT_EQ(first.bl.texCoords.v, 1);
    EXPECT_FLOAT_EQ(atlas->getQuads()[2].br.vertices.x, 30);
    EXPECT_FLOAT_EQ(first.tl.vertices.y, 32);

    label->setString("7");
    EXPECT_EQ(label->getContentSize(), Size(10, 32));
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    EXPECT_EQ(atlas->getTotalQuads(), 3) << "the quads in use stay";
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].tl.texCoords.u, 0.7f);

    // A byte below the first character wraps to a high cell, outside this image.
    label->setString(" ");
    // ' ' - '0' is -16, which wraps to 240. In rows of ten that is column 0 of row 24, so u is 0
    // and v is 24.
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].tl.texCoords.u, ((' ' - '0' + 256) % 10) * 0.1f);
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].tl.texCoords.v, ((' ' - '0' + 256) / 10) * 1.0f);
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = ' '>");
}

TEST_F(LabelAtlasTest, AScoreIsDrawnInOneDrawCall) {
    writeDigits();
    LabelAtlas* label = LabelAtlas::create("0459", "digits.png", 10, 32, '0');
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 200);
    Surface surface = frame({label});
    EXPECT_EQ(Director::getInstance()->getRenderer()->getDrawnBatches(), 1);
    const int expected[] = {0, 4, 5, 9};
    for (int i = 0; i < 4; ++i) {
        // Samples the middle column of each 10 px cell: the third character, 5, is read at x = 125
        // and has level 20 * 6 = 120.
        EXPECT_NEAR(surface.at(105 + 10 * i, 215)[0], 20 * (expected[i] + 1), 2) << i;
    }
    // Four cells end at x = 140 and the cell height at y = 232, so both points lie just outside
    // the label.
    EXPECT_FALSE(surface.lit(141, 215));
    EXPECT_FALSE(surface.lit(105, 233));
}

TEST_F(LabelAtlasTest, EmptyAndNarrowImages) {
    writeDigits();
    LabelAtlas* empty = LabelAtlas::create("", "digits.png", 10, 32, '0');
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 32));
    EXPECT_EQ(empty->getTextureAtlas()->getCapacity(), 0);
    empty->setString("12");
    // An empty label starts with no capacity, so setString has to grow the atlas before it adds
    // quads.
    EXPECT_EQ(empty->getTextureAtlas()->getTotalQuads(), 2);

    writeDigits(5, "narrow.png");
    LabelAtlas* narrow = LabelAtlas::create("12", "narrow.png", 10, 32, '0');
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->getContentSize(), Size(20, 32));
    // An image 5 px wide has no whole 10 px cell, so no quads are made, though the content size
    // still counts both characters.
    EXPECT_EQ(narrow->getTextureAtlas()->getTotalQuads(), 0);

    EXPECT_EQ(LabelAtlas::create("1", "missing.png", 10, 32, '0'), nullptr);
}

TEST_F(LabelAtlasTest, OpacityScalesThePremultipliedColourOnce) {
    writeDigits();
    LabelAtlas* label = LabelAtlas::create("1", "digits.png", 10, 32, '0');
    ASSERT_TRUE(label->isOpacityModifyRGB());
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    const Color4B c = label->getTextureAtlas()->getQuads()[0].tl.colors;
    // Each channel is scaled by 128 / 255 once: 200 becomes 100. A second scaling would leave
    // about 50.
    EXPECT_EQ(c, Color4B(100, 50, 25, 128));
}

TEST_F(LabelAtlasTest, TheTextureFormStartsAnEmptyLabel) {
    writeDigits();
    LabelAtlas* label = LabelAtlas::create();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "");
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage("digits.png");
    ASSERT_TRUE(label->initWithString("42", texture, 10, 32, '0'));
    EXPECT_EQ(label->getContentSize(), Size(20, 32));
    // The cast selects the overload that takes a texture, since a bare nullptr could also stand
    // for a file name.
    EXPECT_FALSE(label->initWithString("42", static_cast<Texture2D*>(nullptr), 10, 32, '0'));
}

}  // namespace
