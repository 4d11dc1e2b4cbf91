/*
 * Checks sprites both by the pixels a drawn frame leaves and by the quad, blend function and frame
 * they report undrawn. Drawing tests build small textures, put sprites in a scene, run the
 * director's main loop and read single pixels back, with y counted up from the bottom. Tests of
 * geometry and corner colours read getQuad() directly. The director and its renderer are shared,
 * so a pixel or batch count describes the last frame run.
 */
#include <gtest/gtest.h>

#include "SpriteTestKit.h"
#include "support/RectEquality.h"
#include "support/SceneTestKit.h"
#include "renderer/GLProgramState.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

using fern::Color3B;
using fern::Rect;
using fern::Size;
using fern::Sprite;
using fern::SpriteFrame;
using fern::Vec2;
using fern::Vec3;

namespace {

// The do-while makes both checks one statement, so the macro also works as the body of an if
// without braces. It evaluates coords twice.
#define EXPECT_TEX(coords, uu, vv)         \
    do {                                   \
        EXPECT_FLOAT_EQ((coords).u, (uu)); \
        EXPECT_FLOAT_EQ((coords).v, (vv)); \
    } while (0)

class SpriteTest : public fern_test::RenderTest {
protected:
    // 4 x 2 texels: the left half red, the right half green.
    fern::Texture2D* halves() {
        const sprite_test::Rgba r = {255, 0, 0, 255}, g = {0, 255, 0, 255};
        sprite_test::Rgba pixels;
        // Both rows are alike, so a probe can tell left from right but not top from bottom.
        for (int row = 0; row < 2; ++row) {
            for (const auto& texel : {r, r, g, g}) pixels.insert(pixels.end(), texel.begin(), texel.end());
        }
        return sprite_test::texture("halves", 4, 2, pixels);
    }

    // The anchor is a fraction of the picture's size, and that point lands on the position.
    // Scaling and rotation leave it there, so the covered pixels follow from the arguments.
    Sprite* placed(fern::Texture2D* texture, Vec2 anchor, Vec2 position, float scale) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(position);
        sprite->setScale(scale);
        return sprite;
    }
};

TEST_F(SpriteTest, AnchorPositionScaleFlipAndRotationPlaceThePicture) {
    fern::Texture2D* texture = halves();
    Sprite* plain = placed(texture, Vec2(0, 0), Vec2(20, 20), 4);
    Sprite* flipped = placed(texture, Vec2(0, 0), Vec2(60, 20), 4);
    flipped->setFlippedX(true);
    Sprite* turned = placed(texture, Vec2(0, 0), Vec2(120, 60), 4);
    turned->setRotation(90);
    Sprite* centred = placed(texture, Vec2(0.5f, 0.5f), Vec2(200, 24), 4);
    sprite_test::showFrame({plain, flipped, turned, centred});

    // 16 x 8 pixels from the bottom-left corner.
    EXPECT_EQ(readPixel(22, 24), kRed);
    // Columns 20 to 27 are red and 28 to 35 green, in rows 20 to 27. The black probes lie just
    // past the right, top and left edges.
    EXPECT_EQ(readPixel(34, 24), kGreen);
    EXPECT_EQ(readPixel(37, 24), kBlack);
    EXPECT_EQ(readPixel(24, 29), kBlack);
    EXPECT_EQ(readPixel(19, 24), kBlack);
    // Mirrored in place.
    EXPECT_EQ(readPixel(62, 24), kGreen);
    EXPECT_EQ(readPixel(74, 24), kRed);
    // A quarter turn clockwise about the bottom-left corner: the picture hangs below the position.
    EXPECT_EQ(readPixel(124, 58), kRed);
    // The width now runs down from y = 60 to 44 and the height right from x = 120 to 128, with the
    // colours changing at y = 52.
    EXPECT_EQ(readPixel(124, 46), kGreen);
    EXPECT_EQ(readPixel(124, 62), kBlack);
    EXPECT_EQ(readPixel(116, 50), kBlack);
    // Centred on its position.
    EXPECT_EQ(readPixel(193, 24), kRed);
    // Half of 16 x 8 taken from (200, 24) puts the bottom-left corner at (192, 20).
    EXPECT_EQ(readPixel(206, 24), kGreen);
    EXPECT_EQ(readPixel(190, 24), kBlack);
    EXPECT_EQ(readPixel(200, 29), kBlack);
}

TEST_F(SpriteTest, ColourAndOpacityTintThePicture) {
    Sprite* straight = Sprite::create();
    straight->setTextureRect(Rect(0, 0, 10, 10));
    straight->setAnchorPoint(Vec2(0, 0));
    straight->setPosition(Vec2(10, 10));
    straight->setColor(Color3B(255, 128, 0));
    straight->setOpacity(128);

    Sprite* premultiplied = Sprite::create();
    premultiplied->setTextureRect(Rect(0, 0, 10, 10));
    premultiplied->setAnchorPoint(Vec2(0, 0));
    premultiplied->setPosition(Vec2(30, 10));
    // The premultiplied blend does not multiply the source by its alpha, so opacity must already
    // be in the colour: (255, 128, 0) at 128 becomes (128, 64, 0). Changing only one of these two
    // settings would scale the colour twice or not at all.
    premultiplied->setOpacityModifyRGB(true);
    premultiplied->setBlendFunc(fern::BlendFunc::BLEND_PREMULTIPLIED);
    premultiplied->setColor(Color3B(255, 128, 0));
    premultiplied->setOpacity(128);
    sprite_test::showFrame({straight, premultiplied});

    // Half of the colour over black either way.
    for (int x : {15, 35}) {
        const Pixel pixel = readPixel(x, 15);
        // 128 * 128 / 255 is 64.25 for green; the tolerance of 1 allows for rounding on the way to
        // the frame buffer.
        EXPECT_NEAR(pixel.r, 128, 1) << x;
        EXPECT_NEAR(pixel.g, 64, 1) << x;
        EXPECT_EQ(pixel.b, 0) << x;
    }
}

TEST_F(SpriteTest, OpacityScalesTheCornerColoursWhenItModifiesRGB) {
    Sprite* sprite = Sprite::create();
    sprite->setOpacityModifyRGB(true);
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    for (const fern::V3F_C4B_T2F* corner :
         {&sprite->getQuad().tl, &sprite->getQuad().bl, &sprite->getQuad().tr, &sprite->getQuad().br}) {
        // 200, 100 and 50 times 128/255 are 100.4, 50.2 and 25.1, cut to whole numbers; alpha is
        // the opacity itself.
        EXPECT_EQ(corner->colors, fern::Color4B(100, 50, 25, 128));
    }
    // The exact colour cannot be worked out from the scaled corners, so this holds only if the
    // sprite keeps the unscaled one.
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->getQuad().bl.colors, fern::Color4B(200, 100, 50, 128));

    // Truncated, not rounded: 128/255 of 3, 1 and 5 is 1.51, 0.50 and 2.51.
    sprite->setOpacityModifyRGB(true);
    sprite->setColor(Color3B(3, 1, 5));
    EXPECT_EQ(sprite->getQuad().tr.colors, fern::Color4B(1, 0, 2, 128));
}

// A texture's premultiplied alpha decides the sprite's blending and whether opacity scales its colour,
// whichever kind of texture the sprite had before: a white sprite at opacity 128 is (128, 128, 128, 128)
// over a premultiplied texture, (255, 255, 255, 128) over a straight one.
TEST_F(SpriteTest, ATexturesPremultipliedAlphaSetsBlendingAndOpacityModifiesRGB) {
    auto whiteTexture = [](bool premultiplied) {
        const sprite_test::Rgba white = {255, 255, 255, 255};
        auto* image = new fern::Image();
        image->initWithRawData(white.data(), ssize_t(white.size()), 1, 1, 8, premultiplied);
        auto texture = fern_test::makeOwned<fern::Texture2D>();
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        // Confirms that the flag given to the image reaches the texture, since the cases below
        // rely on it.
        EXPECT_EQ(texture->hasPremultipliedAlpha(), premultiplied);
        return texture;
    };
    const struct {
        bool premultiplied;
        fern::BlendFunc blend;
        fern::Color4B colour;
    } cases[] = {
        {true, fern::BlendFunc::BLEND_PREMULTIPLIED, fern::Color4B(128, 128, 128, 128)},
        {false, fern::BlendFunc::BLEND_STRAIGHT, fern::Color4B(255, 255, 255, 128)},
    };
    for (const auto& c : cases) {
        // Starting on a texture of the opposite kind makes settings left over from creation fail
        // the checks. Opacity is set before the change, so setTexture must also recolour the
        // corners.
        auto before = whiteTexture(!c.premultiplied);
        auto texture = whiteTexture(c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(before.get());
        sprite->setOpacity(128);
        sprite->setTexture(texture.get());
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiplied) << c.premultiplied;
        EXPECT_EQ(sprite->getBlendFunc(), c.blend) << c.premultiplied;
        for (const fern::V3F_C4B_T2F* corner :
             {&sprite->getQuad().tl, &sprite->getQuad().bl, &sprite->getQuad().tr, &sprite->getQuad().br}) {
            EXPECT_EQ(corner->colors, c.colour) << c.premultiplied;
        }
    }
}

TEST_F(SpriteTest, ThousandSpritesOfOneTextureAreOneDrawCall) {
    fern::Texture2D* texture = halves();
    fern::Scene* scene = fern::Scene::create();
    for (int i = 0; i < 1000; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // x stays between 10 and 309, and the integer division keeps y between 10 and 343. A
        // sprite off the screen queues nothing and would lower the vertex count below 6 for each
        // of the 1000.
        sprite->setPosition(Vec2(static_cast<float>(10 + i % 300), static_cast<float>(10 + i / 3)));
        scene->addChild(sprite);
    }
    fern::Director* director = fern::Director::getInstance();
    director->runWithScene(scene);
    fern_test::GLRecorder gl;
    director->mainLoop();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6000);
}

TEST_F(SpriteTest, ASpriteOffTheScreenQueuesNothingUntilItMovesBack) {
    Sprite* sprite = Sprite::createWithTexture(halves());
    sprite->setPosition(Vec2(-100, -100));
    sprite_test::showFrame({sprite});
    fern::Renderer* renderer = fern::Director::getInstance()->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    sprite->setPosition(Vec2(50, 50));
    // The same scene draws again, so the batch count now belongs to this second frame.
    fern::Director::getInstance()->mainLoop();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Centred on (50, 50), the unscaled 4 x 2 picture covers x from 48 to 52 and is red up to 50.
    EXPECT_EQ(readPixel(49, 50), kRed);
}

TEST_F(SpriteTest, AnEmptySpriteHasTheWhiteTextureAndBlendsStraight) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getTexture(),
              fern::Director::getInstance()->getTextureCache()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    EXPECT_EQ(sprite->getBlendFunc(), fern::BlendFunc::BLEND_STRAIGHT);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    // This compares pointers, so it also needs a lookup by the same program name to return the
    // same state object.
    EXPECT_EQ(sprite->getGLProgramState(),
              fern::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    EXPECT_EQ(Sprite::create("no such picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(sprite->getTexture()->getName()) + ">");
}

TEST_F(SpriteTest, ATrimmedFrameSitsAtItsOffsetInsideTheUntrimmedSize) {
    fern::Texture2D* texture =
        sprite_test::texture("big", 64, 64, sprite_test::solid(64, 64, {255, 255, 255, 255}));
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 20, 30), false, Vec2(3, -2), Size(40, 40));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    // The trimmed picture is centred in the untrimmed size, then moved by the offset: (40 - 20) /
    // 2 + 3 = 13 across and (40 - 30) / 2 - 2 = 3 up. Adding 20 x 30 gives the other corner, (33,
    // 33).
    EXPECT_EQ(sprite->getQuad().bl.vertices, Vec3(13, 3, 0));
    EXPECT_EQ(sprite->getQuad().tr.vertices, Vec3(33, 33, 0));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    // Flipped first: the offset mirrors and the texture's left and right trade places.
    Sprite* flipped = Sprite::create();
    flipped->setFlippedX(true);
    flipped->setSpriteFrame(frame);
    // Only the offset of 3 changes sign; the centring margin of 10 stays, which leaves 7.
    EXPECT_EQ(flipped->getOffsetPosition().x, -3 + 10);
    EXPECT_FLOAT_EQ(flipped->getQuad().bl.texCoords.u, 20.0f / 64);
    EXPECT_FLOAT_EQ(flipped->getQuad().br.texCoords.u, 0);
}

TEST_F(SpriteTest, ARotatedFrameExchangesTheAxesInTheTexture) {
    fern::Texture2D* texture =
        sprite_test::texture("big", 64, 64, sprite_test::solid(64, 64, {255, 255, 255, 255}));
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(4, 8, 20, 30), true, Vec2(), Size(20, 30));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    const fern::V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // Rotated, the 20 x 30 rect takes up 30 x 20 texels from (4, 8): u runs from 4 to 34 and v
    // from 8 to 28. Going right along the sprite raises v, going up raises u.
    EXPECT_TEX(quad.bl.texCoords, 4.0f / 64, 8.0f / 64);
    EXPECT_TEX(quad.br.texCoords, 4.0f / 64, 28.0f / 64);
    EXPECT_TEX(quad.tl.texCoords, 34.0f / 64, 8.0f / 64);
    EXPECT_TEX(quad.tr.texCoords, 34.0f / 64, 28.0f / 64);
    EXPECT_EQ(quad.tr.vertices, Vec3(20, 30, 0)) << "positions keep the size as shown";
}

TEST_F(SpriteTest, ASpriteOfATextureDescribesItselfWithANewFrameEachTime) {
    fern::Director::getInstance()->setContentScaleFactor(2);
    fern::Texture2D* texture =
        sprite_test::texture("big", 64, 64, sprite_test::solid(64, 64, {255, 255, 255, 255}));
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(1, 2, 10, 12));
    SpriteFrame* first = sprite->getSpriteFrame();
    SpriteFrame* second = sprite->getSpriteFrame();
    EXPECT_NE(first, second);
    // The sprite's rect is in points, so a scale factor of 2 doubles each number of (1, 2, 10, 12)
    // in pixels.
    EXPECT_EQ(first->getRectInPixels(), Rect(2, 4, 20, 24));
    EXPECT_EQ(first->getOriginalSizeInPixels(), Size(20, 24));
    EXPECT_TRUE(sprite->isFrameDisplayed(first));
    // The factor is set on the shared director, so it is put back for whatever runs next. The
    // checks above are EXPECT, not ASSERT, so a failure still reaches this line.
    fern::Director::getInstance()->setContentScaleFactor(1);
}

}  // namespace
