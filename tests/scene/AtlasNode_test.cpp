/*
 * Drives an atlas node through a small subclass that writes one quad per item in a row. The tests
 * check how many items fit the texture under a content scale factor, how the stored colour follows
 * opacity, and which pixels and draw batches a frame gives. The drawing test calls
 * updateAtlasValues() itself before it shows the frame, so the quads are there when the node is
 * drawn.
 */
#include <gtest/gtest.h>

#include "SpriteTestKit.h"
#include "renderer/TextureAtlas.h"
#include "scene/AtlasNode.h"

using fern::Color3B;

namespace {

// Shows items 0 .. count - 1 of one row side by side, 10 points each.
class Row : public fern::AtlasNode {
public:
    static Row* create(fern::Texture2D* texture, int itemWidth, int itemHeight, int64_t count) {
        auto* row = new Row();
        row->initWithTexture(texture, itemWidth, itemHeight, count);
        row->autorelease();
        return row;
    }

    void updateAtlasValues() override {
        fern::Texture2D* texture = getTexture();
        const float width = static_cast<float>(texture->getPixelsWide());
        // Every slot of the atlas is filled, and an atlas of capacity 0 skips the loop. Texture
        // coordinates are pixel offsets over the texture's width: with items 1 pixel wide in a
        // texture 3 wide, item 1 spans u 1/3 to 2/3. Nothing moves on to a second texture row, so
        // count * itemWidth has to stay within the width.
        for (int64_t i = 0; i < _textureAtlas->getCapacity(); ++i) {
            const float x0 = static_cast<float>(i * 10), u0 = static_cast<float>(i * _itemWidth) / width;
            const float u1 = static_cast<float>((i + 1) * _itemWidth) / width;
            fern::V3F_C4B_T2F_Quad quad{};
            quad.bl = {fern::Vec3(x0, 0, 0), fern::Color4B::WHITE, fern::Tex2F(u0, 1)};
            quad.br = {fern::Vec3(x0 + 10, 0, 0), fern::Color4B::WHITE, fern::Tex2F(u1, 1)};
            quad.tl = {fern::Vec3(x0, 10, 0), fern::Color4B::WHITE, fern::Tex2F(u0, 0)};
            quad.tr = {fern::Vec3(x0 + 10, 10, 0), fern::Color4B::WHITE, fern::Tex2F(u1, 0)};
            _textureAtlas->updateQuad(&quad, i);
        }
    }
};

class AtlasNodeTest : public fern_test::RenderTest {};

TEST_F(AtlasNodeTest, ItemsPerRowAndColumnFollowTheTextureSize) {
    fern::Texture2D* texture =
        sprite_test::texture("grid", 256, 64, sprite_test::solid(256, 64, {1, 2, 3, 255}));
    Row* row = Row::create(texture, 16, 32, 4);
    EXPECT_EQ(row->getItemsPerRow(), 16);
    EXPECT_EQ(row->getItemsPerColumn(), 2);
    EXPECT_EQ(row->getQuadsToDraw(), 4);

    fern::Director::getInstance()->setContentScaleFactor(2);
    // The counts are worked out anew only on this call. At factor 2 the texture measures 128 x 32
    // points, which gives 128 / 16 = 8 and 32 / 32 = 1.
    row->calculateMaxItems();
    EXPECT_EQ(row->getItemsPerRow(), 8);
    EXPECT_EQ(row->getItemsPerColumn(), 1);
    row->setIgnoreContentScaleFactor(true);
    // Counted while the director's factor is still 2, so 256 / 16 = 16 shows that the factor is
    // left out.
    row->calculateMaxItems();
    fern::Director::getInstance()->setContentScaleFactor(1);
    EXPECT_EQ(row->getItemsPerRow(), 16);
    EXPECT_EQ(row->getItemsPerColumn(), 2);
}

TEST_F(AtlasNodeTest, TheStoredColourIsPremultipliedByOpacity) {
    fern::Texture2D* texture = sprite_test::texture("grid", 4, 4, sprite_test::solid(4, 4, {1, 2, 3, 255}));
    Row* row = Row::create(texture, 2, 2, 1);
    EXPECT_EQ(row->getBlendFunc(), fern::BlendFunc::BLEND_STRAIGHT) << "a straight texture";
    EXPECT_FALSE(row->isOpacityModifyRGB());

    row->setOpacityModifyRGB(true);
    row->setOpacity(128);
    row->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(row->getColor(), Color3B(200, 100, 50));
    // The qualified call reads the colour the base class holds, scaled by 128 / 255: 200 becomes
    // 100, 100 becomes 50 and 50 becomes 25. The node's own getter gives back the colour as it was
    // set.
    EXPECT_EQ(row->Node::getColor(), Color3B(100, 50, 25));
    row->setOpacity(255);
    EXPECT_EQ(row->Node::getColor(), Color3B(200, 100, 50)) << "the colour follows the opacity";
    row->setOpacity(128);
    row->setOpacityModifyRGB(false);
    EXPECT_EQ(row->Node::getColor(), Color3B(200, 100, 50));
}

TEST_F(AtlasNodeTest, ItDrawsItsQuadsAndQueuesACommandEvenWithNone) {
    // Items of 1 x 1: red, green, blue.
    fern::Texture2D* texture =
        sprite_test::texture("items", 3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
    Row* row = Row::create(texture, 1, 1, 3);
    row->updateAtlasValues();
    row->setPosition(fern::Vec2(20, 20));
    Row* empty = Row::create(texture, 1, 1, 0);
    sprite_test::showFrame({row, empty});
    EXPECT_EQ(readPixel(25, 25), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(35, 25), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(45, 25), (Pixel{0, 0, 255, 255}));
    // The row ends at x = 20 + 3 * 10 = 50, so this pixel is background.
    EXPECT_EQ(readPixel(55, 25), (Pixel{0, 0, 0, 255}));

    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    row->setQuadsToDraw(1);
    fern::Director::getInstance()->mainLoop();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(readPixel(35, 25), (Pixel{0, 0, 0, 255}));
    row->setVisible(false);
    fern::Director::getInstance()->mainLoop();
    EXPECT_EQ(renderer->getDrawnBatches(), 0) << "a command of no quads draws nothing";
}

}  // namespace
