/*
 * Checks how an atlas stores quads, uploads them and draws them, either through a batch command
 * handed to the renderer or by a direct draw call. Each test runs twice, on a fixture with vertex
 * array objects and on one without, so both drawing paths must give the same pixels. The atlas
 * starts with room for 4 quads and a single white texel as its texture, which leaves the vertex
 * colours unchanged on screen. Coloured strips side by side then tell which quads were drawn,
 * while recorded GL calls and the renderer's statistics tell at what cost.
 */
#include "renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/RenderTestKit.h"

using fern::BatchCommand;
using fern::BlendFunc;
using fern::Color4B;
using fern::Texture2D;
using fern::TextureAtlas;
using fern::V3F_C4B_T2F;
using fern::V3F_C4B_T2F_Quad;
using fern_test::GLRecorder;

namespace {

// A quad covering [x0, x1] x [0, 10] in one colour over the whole texture.
V3F_C4B_T2F_Quad strip(float x0, float x1, Color4B color) {
    // The corners come in the order top left, bottom left, top right, bottom right, with y
    // pointing up and v pointing down. The initialiser below fills the quad by position, so this
    // order must match its members.
    auto corner = [&](float x, float y, float u, float v) {
        return V3F_C4B_T2F{fern::Vec3(x, y, 0), color, fern::Tex2F(u, v)};
    };
    return {corner(x0, 10, 0, 0), corner(x0, 0, 0, 1), corner(x1, 10, 1, 0), corner(x1, 0, 1, 1)};
}

// Two opposite corners fix an upright rectangle, and a strip has one colour throughout, so these
// three comparisons are enough for the quads built here.
bool sameQuad(const V3F_C4B_T2F_Quad& a, const V3F_C4B_T2F_Quad& b) {
    return a.tl.vertices == b.tl.vertices && a.br.vertices == b.br.vertices && a.tl.colors == b.tl.colors;
}

const Color4B kBlueColour(0, 0, 255, 255);

// The base class is a template parameter, so inherited members are found only through this-> or
// the Fixture name, here and in the tests.
template <class Fixture>
class TextureAtlasTest : public Fixture {
protected:
    void SetUp() override {
        // The base fixture is set up first because the texture upload below needs its GL context;
        // TearDown goes the opposite way and releases the atlas and the texture before the base
        // fixture ends.
        Fixture::SetUp();
        white = new Texture2D();
        const unsigned char texel[4] = {255, 255, 255, 255};
        ASSERT_TRUE(white->initWithData(texel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, fern::Size(1, 1)));
        atlas = new TextureAtlas();
        ASSERT_TRUE(atlas->initWithTexture(white, 4));
        renderer = fern::Director::getInstance()->getRenderer();
    }
    void TearDown() override {
        atlas->release();
        white->release();
        Fixture::TearDown();
    }

    // The atlas's quads drawn through a batch command on the renderer, with the colour program.
    void render() {
        this->clearSurface();
        // The renderer is given a pointer to this local command, so the queue has to be rendered
        // before the function returns.
        BatchCommand command;
        command.init(0,
                     fern::GLProgramCache::getInstance()->getGLProgram(
                         fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR),
                     BlendFunc::BLEND_OFF, atlas, fern::Mat4(), 0);
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    Pixel at(int x) const { return this->readPixel(x, 5); }

    Texture2D* white = nullptr;
    TextureAtlas* atlas = nullptr;
    fern::Renderer* renderer = nullptr;
};

using Fixtures = ::testing::Types<fern_test::RenderTest, fern_test::RenderTestWithoutVAO>;
TYPED_TEST_SUITE(TextureAtlasTest, Fixtures);

TYPED_TEST(TextureAtlasTest, DrawsItsQuadsWithOneCall) {
    // Makes sure the configuration agrees with the fixture in use. Otherwise the run without
    // vertex array objects could quietly repeat the other path.
    ASSERT_EQ(fern::Configuration::getInstance()->supportsShareableVAO(),
              (std::is_same<TypeParam, fern_test::RenderTest>::value));
    const V3F_C4B_T2F_Quad red = strip(0, 10, Color4B::RED);
    const V3F_C4B_T2F_Quad green = strip(10, 20, Color4B::GREEN);
    this->atlas->updateQuad(&red, 0);
    this->atlas->updateQuad(&green, 1);
    this->renderer->clearDrawStats();
    {
        GLRecorder recorder;
        this->render();
        EXPECT_EQ(recorder.count("glDrawElements"), 1);
    }
    EXPECT_EQ(this->renderer->getDrawnBatches(), 1);
    // The statistic counts indices, not corners: 2 quads of 2 triangles each make 2 x 6 = 12.
    EXPECT_EQ(this->renderer->getDrawnVertices(), 12);
    EXPECT_EQ(this->at(5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(this->at(15), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(this->at(25), (Pixel{0, 0, 0, 255}));
}

TYPED_TEST(TextureAtlasTest, UploadsTheQuadsOnlyAfterTheyChanged) {
    const V3F_C4B_T2F_Quad red = strip(0, 10, Color4B::RED);
    this->atlas->updateQuad(&red, 0);
    this->render();
    EXPECT_FALSE(this->atlas->isDirty());

    // New contents may arrive through either GL function, so both are added up. Only the array
    // buffer counts, since index uploads say nothing about the quads.
    auto uploads = [](const GLRecorder& recorder) {
        return recorder.count("glBufferData", {GL_ARRAY_BUFFER}) +
               recorder.count("glBufferSubData", {GL_ARRAY_BUFFER});
    };
    GLRecorder recorder;
    this->render();
    EXPECT_EQ(uploads(recorder), 0) << "unchanged quads stay in the buffer";
    EXPECT_EQ(this->at(5), (Pixel{255, 0, 0, 255}));

    // Quads written behind the atlas's back reach GL once the caller marks them.
    this->atlas->getQuads()[0] = strip(0, 10, kBlueColour);
    this->render();
    EXPECT_EQ(uploads(recorder), 1);
    EXPECT_EQ(this->at(5), (Pixel{0, 0, 255, 255}));
}

TYPED_TEST(TextureAtlasTest, DrawsARunOfQuadsFromAnyStart) {
    const V3F_C4B_T2F_Quad quads[3] = {strip(0, 10, Color4B::RED), strip(10, 20, Color4B::GREEN),
                                       strip(20, 30, kBlueColour)};
    for (int i = 0; i < 3; ++i) this->atlas->updateQuad(&quads[i], i);
    this->clearSurface();
    fern::GLProgram* program = fern::GLProgramCache::getInstance()->getGLProgram(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR);
    // A direct draw bypasses the batch command, so the test itself has to select the program, set
    // its matrices and choose the blending.
    program->use();
    program->setUniformsForBuiltins(fern::Mat4());
    fern::GL::blendFunc(GL_ONE, GL_ZERO);
    this->renderer->clearDrawStats();
    // The first argument is the number of quads and the second the start: 1 quad from index 2
    // draws only the blue strip at 20 to 30.
    this->atlas->drawNumberOfQuads(1, 2);
    EXPECT_EQ(this->at(5), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(this->at(15), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(this->at(25), (Pixel{0, 0, 255, 255})) << "the indices of quad 2 are its own";

    this->atlas->drawNumberOfQuads(0, 0);
    // Index 4 is the first one beyond a capacity of 4, so this run has nothing to draw, just like
    // the empty run before it and the negative start after it.
    this->atlas->drawNumberOfQuads(2, 4);
    this->atlas->drawNumberOfQuads(1, -1);
    EXPECT_EQ(this->renderer->getDrawnBatches(), 1) << "empty or outside runs draw nothing";
    EXPECT_EQ(this->renderer->getDrawnVertices(), 6);

    // From index 1 a capacity of 4 leaves 3 quads, and 3 x 6 = 18 indices. The cut is at the
    // capacity and not at the 3 quads in use, which would give only 12.
    this->atlas->drawNumberOfQuads(100, 1);
    EXPECT_EQ(this->renderer->getDrawnVertices(), 6 + 18) << "a run is cut at the capacity";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TYPED_TEST(TextureAtlasTest, KeepsQuadsInOrderThroughInsertsRemovalsAndResizes) {
    TextureAtlas* atlas = this->atlas;
    const V3F_C4B_T2F_Quad a = strip(0, 10, Color4B::RED);
    const V3F_C4B_T2F_Quad b = strip(10, 20, Color4B::GREEN);
    const V3F_C4B_T2F_Quad c = strip(20, 30, kBlueColour);

    atlas->updateQuad(&a, 0);
    atlas->updateQuad(&b, 1);
    // Inserting at 0 moves the later quads up by one slot, so a, b becomes c, a, b. Removing index
    // 0 below moves them down again.
    atlas->insertQuad(&c, 0);
    ASSERT_EQ(atlas->getTotalQuads(), 3);
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    EXPECT_TRUE(sameQuad(quads[0], c));
    EXPECT_TRUE(sameQuad(quads[1], a));
    EXPECT_TRUE(sameQuad(quads[2], b));

    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_TRUE(sameQuad(atlas->getQuads()[0], a));
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(atlas->getTotalQuads(), 1) << "removing the last quad only counts down";
    EXPECT_TRUE(sameQuad(atlas->getQuads()[1], b));

    // Growing keeps the quads and zeroes the new room; the whole capacity draws.
    ASSERT_TRUE(atlas->resizeCapacity(12));
    EXPECT_EQ(atlas->getCapacity(), 12);
    EXPECT_TRUE(sameQuad(atlas->getQuads()[0], a));
    EXPECT_TRUE(sameQuad(atlas->getQuads()[11], V3F_C4B_T2F_Quad{}));
    // Writing at index 11 raises the total to 11 + 1 = 12, although the slots in between were not
    // written. The draw that follows then needs indices for the full enlarged capacity.
    atlas->updateQuad(&c, 11);
    EXPECT_EQ(atlas->getTotalQuads(), 12) << "the gap keeps what it held";
    this->render();
    EXPECT_EQ(this->at(5), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(this->at(25), (Pixel{0, 0, 255, 255}));

    // Shrinking below the quads in use cuts them.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(atlas->getCapacity(), 2);
    // Asking for the capacity it already has counts as success.
    EXPECT_TRUE(atlas->resizeCapacity(2));
    atlas->removeAllQuads();
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    // This only raises the counter. It writes no quads, so their contents are up to the caller.
    atlas->increaseTotalQuadsWith(2);
    EXPECT_EQ(atlas->getTotalQuads(), 2);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 2>");
}

TYPED_TEST(TextureAtlasTest, RefusesQuadsOutsideItsRoom) {
    TextureAtlas* atlas = this->atlas;
    const V3F_C4B_T2F_Quad a = strip(0, 10, Color4B::RED);
    // Updating returns nothing, so the unchanged total is the sign of a refusal. Valid indices run
    // from 0 to 3, and the write at 3 further down raises the total straight to 4.
    atlas->updateQuad(&a, 5);
    atlas->updateQuad(&a, -1);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    atlas->updateQuad(&a, 3);
    EXPECT_EQ(atlas->getTotalQuads(), 4) << "quads 0 to 2 keep their zeroes";
    EXPECT_TRUE(sameQuad(atlas->getQuads()[1], V3F_C4B_T2F_Quad{}));
    atlas->insertQuad(&a, 0);
    EXPECT_EQ(atlas->getTotalQuads(), 4) << "a full atlas takes no insert";
    atlas->removeQuadAtIndex(7);
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    // A refused resize leaves the old capacity in place.
    EXPECT_FALSE(atlas->resizeCapacity(-1));
    EXPECT_EQ(atlas->getCapacity(), 4);
}

TYPED_TEST(TextureAtlasTest, ABatchCommandTakesTheAtlasTexture) {
    BatchCommand command;
    fern::GLProgram* program = fern::GLProgramCache::getInstance()->getGLProgram(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR);
    fern::Mat4 moved;
    moved.translate(3, 0, 0);
    command.init(2, program, BlendFunc::BLEND_PREMULTIPLIED, this->atlas, moved, 0);
    EXPECT_EQ(command.getType(), fern::RenderCommand::Type::BATCH_COMMAND);
    EXPECT_EQ(command.getTextureID(), this->white->getName());
    EXPECT_EQ(command.getShader(), program);
    EXPECT_EQ(command.getBlendType(), BlendFunc::BLEND_PREMULTIPLIED);
    EXPECT_EQ(command.getTextureAtlas(), this->atlas);
    EXPECT_EQ(command.getGlobalOrder(), 2.0f);

    // The model-view moves the quads: a red strip at 0 to 10 lands at 3 to 13.
    const V3F_C4B_T2F_Quad red = strip(0, 10, Color4B::RED);
    // The quad is written after the command was initialised and still appears, because the command
    // refers to the atlas and its quads are read when rendering. Opaque red covers the background
    // completely under premultiplied blending.
    this->atlas->updateQuad(&red, 0);
    this->clearSurface();
    this->renderer->addCommand(&command);
    this->renderer->render();
    EXPECT_EQ(this->at(1), (Pixel{0, 0, 0, 255}));
    // Column 12 lies outside the unmoved strip and inside the moved one, and column 1 the other
    // way round, so the two checks together prove the shift.
    EXPECT_EQ(this->at(12), (Pixel{255, 0, 0, 255}));
}

}  // namespace
