// The director's statistics lines: the glyph image carried inside the engine, the labels built at the
// next frame, their place above the visible origin and their scale under the content scale factor.
#include <gtest/gtest.h>

#include "base/Director.h"
#include "base/StatsFontImage.h"
#include "renderer/Image.h"
#include "renderer/TextureCache.h"
#include "scene/Scene.h"
#include "support/RenderTestKit.h"

namespace {

class DirectorStatsTest : public fern_test::RenderTest {
protected:
    void TearDown() override {
        director->setDisplayStats(false);
        director->setContentScaleFactor(1.0f);
        fern_test::RenderTest::TearDown();
    }

    void drawFrames(int count) {
        for (int i = 0; i < count; ++i) director->drawScene();
    }

    // Lit pixels in rows [y0, y1) of the 120 leftmost columns.
    int litPixels(int y0, int y1) const {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < 120; ++x) {
                const auto p = readPixel(x, y);
                lit += (p.r > 64 || p.g > 64 || p.b > 64) ? 1 : 0;
            }
        }
        return lit;
    }

    fern::Director* director = fern::Director::getInstance();
};

TEST_F(DirectorStatsTest, TheGlyphImageHasItsFixedLengthAndDecodes) {
    EXPECT_EQ(fern::getStatsFontImageLength(), 28127u);
    auto* image = new fern::Image();
    ASSERT_TRUE(image->initWithImageData(fern::getStatsFontImageData(), fern::getStatsFontImageLength()));
    EXPECT_EQ(image->getWidth(), 999);
    EXPECT_EQ(image->getHeight(), 54);
    image->release();
}

TEST_F(DirectorStatsTest, OffByDefaultNothingIsBuiltOrDrawn) {
    director->runWithScene(fern::Scene::create());
    drawFrames(3);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/fn_fps_images"), nullptr);
    EXPECT_EQ(litPixels(0, 80), 0);
}

TEST_F(DirectorStatsTest, ThreeLinesStandAboveTheOriginAndShrinkWithTheContentScale) {
    director->runWithScene(fern::Scene::create());
    director->setDisplayStats(true);
    drawFrames(3);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/fn_fps_images"), nullptr);
    EXPECT_GT(litPixels(0, 22), 0) << "frame rate";
    EXPECT_GT(litPixels(60, 76), 0) << "vertices, 44 points up";
    EXPECT_EQ(litPixels(80, 120), 0);

    // Halved: lines 11 points apart at half size, so nothing reaches 40 points up.
    director->setContentScaleFactor(2.0f);
    drawFrames(2);
    EXPECT_GT(litPixels(0, 11), 0);
    EXPECT_EQ(litPixels(40, 80), 0);
}

}  // namespace
