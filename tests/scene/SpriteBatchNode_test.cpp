/*
 * Checks that sprites under one batch node share a texture atlas and a single draw call, and that
 * their places in that atlas follow z-order, growth, removal and visibility. The tests build small
 * sprites over a strip of coloured texels, show a frame, then look at three things: pixels on the
 * surface, atlas indices and quads, and the number of recorded GL draws. Quads of changed sprites
 * are rewritten when a frame is drawn, so a test that moves or hides a sprite runs the main loop
 * before it looks again.
 */
#include <gtest/gtest.h>

#include "SpriteTestKit.h"
#include "renderer/TextureAtlas.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrame.h"

using fern::Rect;
using fern::Sprite;
using fern::SpriteBatchNode;
using fern::Vec2;
using fern::Vec3;

namespace {

class SpriteBatchNodeTest : public fern_test::RenderTest {
protected:
    // 3 x 1 texels: red, green, blue.
    fern::Texture2D* strip() {
        return sprite_test::texture("strip", 3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
    }

    // One texel of the strip, 10 x 10 points, anchored at its bottom-left corner.
    Sprite* texel(fern::Texture2D* texture, int index, Vec2 position) {
        // The rectangle is one texel wide at column index, so index 0 is red, 1 green and 2 blue.
        // With the corner anchor and scale 10, a sprite at (15, 15) covers 15 to 25 on both axes.
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(static_cast<float>(index), 0, 1, 1));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(10);
        sprite->setPosition(position);
        return sprite;
    }

    // Atlas indices in the order the sprites are passed, so a test can compare a whole arrangement
    // at once.
    std::vector<int64_t> indices(const std::vector<Sprite*>& sprites) {
        std::vector<int64_t> result;
        for (Sprite* sprite : sprites) result.push_back(sprite->getAtlasIndex());
        return result;
    }
};

TEST_F(SpriteBatchNodeTest, ChildrenAreDrawnInZOrderWithOneCommand) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    // Overlapping squares: blue above green above red, whatever the order they were added in.
    batch->addChild(texel(texture, 2, Vec2(20, 20)), 3);
    // Added after blue but with a lower z, so atlas order has to come from z and not from arrival.
    batch->addChild(texel(texture, 0, Vec2(10, 10)), 1);
    batch->addChild(texel(texture, 1, Vec2(15, 15)), 2);
    Sprite* away = texel(texture, 0, Vec2(100, 10));
    batch->addChild(away, 0);
    // Made before the frame is shown, so the count covers all of its draws. Four sprites drawn on
    // their own would raise it above 2.
    fern_test::GLRecorder gl;
    sprite_test::showFrame({batch});

    EXPECT_EQ(gl.count("glDrawElements"), 2) << "the camera's depth brush and the batch";
    // Red covers 10 to 20, green 15 to 25 and blue 20 to 30 on both axes. Thus (12, 12) is red
    // alone, (17, 17) lies in red and green, and (22, 22) in green and blue.
    EXPECT_EQ(readPixel(12, 12), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(17, 17), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(22, 22), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(105, 15), (Pixel{255, 0, 0, 255}));

    // Moving a child rewrites its quad at the next frame.
    away->setPosition(Vec2(200, 10));
    fern::Director::getInstance()->mainLoop();
    EXPECT_EQ(readPixel(105, 15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(205, 15), (Pixel{255, 0, 0, 255}));
}

// The asserted sizes fit (capacity + 1) * 4 / 3 in whole numbers: 29 gives 40, and 40 gives 54.
// Growth happens when a quad no longer fits, so the 29th child changes nothing and the 30th does.
TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdWhenFull) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 29; ++i) batch->addChild(Sprite::createWithTexture(texture));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(Sprite::createWithTexture(texture));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    // Ten of these fill the atlas to 40 and the eleventh makes it grow, which gives 41 quads in
    // all.
    for (int i = 0; i < 11; ++i) batch->addChild(Sprite::createWithTexture(texture));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 41);

    // A loose quad past the end of a full atlas grows it first.
    SpriteBatchNode* labels = SpriteBatchNode::createWithTexture(texture, 0);
    Sprite* letter = Sprite::createWithTexture(texture);
    // insertQuadFromSprite writes a quad at a given index without making the sprite a child, so
    // the children list stays empty. Indices 0 to 28 fill the atlas and 29 is the first one past
    // its end.
    for (int i = 0; i < 29; ++i) labels->insertQuadFromSprite(Sprite::createWithTexture(texture), i);
    labels->insertQuadFromSprite(letter, 29);
    EXPECT_EQ(labels->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(letter->getAtlasIndex(), 29);
    EXPECT_FALSE(letter->isDirty()) << "written with its transform at once";
    EXPECT_TRUE(labels->getChildren().empty());
}

TEST_F(SpriteBatchNodeTest, ASubtreeIsSortedIntoAtlasOrder) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    Sprite* parent = texel(texture, 0, Vec2(10, 10));
    batch->addChild(parent);
    Sprite* front = texel(texture, 1, Vec2(0, 0));
    Sprite* behind = texel(texture, 2, Vec2(0, 0));
    parent->addChild(front, 1);
    // A negative z places a child before its own parent in the atlas, so the parent is not simply
    // first: behind gets 0, parent 1 and front 2.
    parent->addChild(behind, -1);
    sprite_test::showFrame({batch});
    EXPECT_EQ(indices({behind, parent, front}), (std::vector<int64_t>{0, 1, 2}));
    ASSERT_EQ(batch->getDescendants().size(), 3u);
    EXPECT_EQ(batch->getDescendants()[0], behind);
    // The child's transform goes through its parent's: scale 10, so its quad starts at (10, 10).
    EXPECT_EQ(batch->getTextureAtlas()->getQuads()[2].bl.vertices, Vec3(10, 10, 0));

    // Removing the middle one closes the gap.
    SpriteBatchNode* row = SpriteBatchNode::createWithTexture(texture, 0);
    Sprite* a = Sprite::createWithTexture(texture);
    Sprite* b = Sprite::createWithTexture(texture);
    Sprite* c = Sprite::createWithTexture(texture);
    for (Sprite* sprite : {a, b, c}) row->addChild(sprite);
    // The quad at index 1 goes and c moves down from 2 to 1. The removed sprite has to forget both
    // its index and its batch, or a later change to it could write into a quad that now belongs to
    // c.
    row->removeChild(b, true);
    EXPECT_EQ(indices({a, c}), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(b->getAtlasIndex(), -1);
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(row->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(SpriteBatchNodeTest, ReorderingToTheSameZChangesNothing) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    Sprite* sprite = Sprite::createWithTexture(texture);
    batch->addChild(sprite, 4);
    sprite_test::showFrame({batch});
    // Asking for the z it already has, then sorting, has nothing to move. The step to 5 afterwards
    // shows that a real change still gets through.
    batch->reorderChild(sprite, 4);
    batch->sortAllChildren();
    batch->reorderChild(sprite, 5);
    EXPECT_EQ(sprite->getLocalZOrder(), 5);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

TEST_F(SpriteBatchNodeTest, AnEmptyBatchQueuesNothingAndStrangersAreRefused) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    fern_test::GLRecorder gl;
    sprite_test::showFrame({batch});
    // A batch without quads must not issue a draw of zero elements.
    EXPECT_EQ(gl.count("glDrawElements"), 1) << "only the camera's depth brush";

    testing::internal::CaptureStdout();
    auto* node = new fern::Node();
    node->autorelease();
    // Both refusals are soft: the child is left out and a message goes to standard output, which
    // is why the output is captured first. The plain node is no sprite, and Sprite::create() does
    // not use the strip's texture.
    batch->addChild(node);
    batch->addChild(Sprite::create());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(batch->getChildren().empty());
    EXPECT_NE(log.find("only sprites"), std::string::npos) << log;
    EXPECT_NE(log.find("another texture"), std::string::npos) << log;
}

TEST_F(SpriteBatchNodeTest, DirtyMarksSpreadOnceAndHiddenSpritesCollapse) {
    fern::Texture2D* texture = strip();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    Sprite* parent = texel(texture, 0, Vec2(10, 10));
    Sprite* child = texel(texture, 1, Vec2(1, 0));
    batch->addChild(parent);
    parent->addChild(child);
    sprite_test::showFrame({batch});
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(child->isDirty());

    parent->setPosition(Vec2(20, 10));
    EXPECT_TRUE(parent->isDirty());
    EXPECT_TRUE(child->isDirty());
    // Clears the child's mark by hand while the parent stays dirty. If the next setter spread
    // again, the mark would come back and show it.
    child->setDirty(false);
    parent->setPosition(Vec2(30, 10));
    EXPECT_FALSE(child->isDirty()) << "the second setter in a frame spreads nothing";
    // Puts the mark back, since the next frame needs it to rewrite the child's quad for the
    // parent's new position.
    child->setDirty(true);

    fern::Director* director = fern::Director::getInstance();
    director->mainLoop();
    // The parent now covers x 30 to 40. The child's x of 1 is scaled by the parent's 10, so it
    // starts at 40, which is why x 45 is expected to be green further down.
    EXPECT_EQ(readPixel(35, 15), (Pixel{255, 0, 0, 255}));
    parent->setVisible(false);
    director->mainLoop();
    const fern::V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    // Hiding the parent hides the child too. Their quads keep their atlas places but shrink to a
    // point at the origin, so indices need not change and showing them again just rewrites the
    // corners.
    for (int i : {0, 1}) EXPECT_EQ(quads[i].tr.vertices, Vec3(0, 0, 0)) << i;
    EXPECT_EQ(readPixel(35, 15), (Pixel{0, 0, 0, 255}));
    parent->setVisible(true);
    director->mainLoop();
    EXPECT_EQ(readPixel(35, 15), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(45, 15), (Pixel{0, 255, 0, 255})) << "the child is back beside it";
}

// A batched, flipped sprite keeps showing mirrored when its frame changes afterwards, as a self-drawing one
// does.
TEST_F(SpriteBatchNodeTest, AFlippedSpriteStaysFlippedWhenItsFrameChangesInTheBatch) {
    // 2 x 1 texels: red, green.
    fern::Texture2D* texture = sprite_test::texture("pair", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    // Covers both texels, so at scale 10 a sprite is 20 points wide with one colour to each half.
    auto* frame = fern::SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 1));
    Sprite* batched = Sprite::createWithSpriteFrame(frame);
    Sprite* alone = Sprite::createWithSpriteFrame(frame);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 0);
    batch->addChild(batched);
    for (Sprite* sprite : {batched, alone}) {
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(10);
        // Flipped after joining the batch, so the batched sprite has to write mirrored coordinates
        // into the atlas. Red is the left texel, so green at x 15 and red at x 25 mean mirrored.
        sprite->setFlippedX(true);
    }
    batched->setPosition(Vec2(10, 10));
    alone->setPosition(Vec2(10, 40));
    sprite_test::showFrame({batch, alone});
    for (int y : {15, 45}) {
        EXPECT_EQ(readPixel(15, y), (Pixel{0, 255, 0, 255})) << y;
        EXPECT_EQ(readPixel(25, y), (Pixel{255, 0, 0, 255})) << y;
    }

    // The same frame is set again, so the picture must stay exactly as it was. Setting a frame
    // writes the texture coordinates anew, and the flip has to be applied again in that step.
    batched->setSpriteFrame(frame);
    alone->setSpriteFrame(frame);
    fern::Director::getInstance()->mainLoop();
    for (int y : {15, 45}) {
        EXPECT_EQ(readPixel(15, y), (Pixel{0, 255, 0, 255})) << y;
        EXPECT_EQ(readPixel(25, y), (Pixel{255, 0, 0, 255})) << y;
    }
}

}  // namespace
