/*
 * Draws with the built-in shader programs and compares pixels read back from the surface with the
 * colour each should give. A program's state is looked up by name, so uniforms set through state()
 * before draw() are the ones the draw uses. Because blending is off, a pixel holds the shader's
 * own output, alpha included. Tests that draw again over the same spot call clearSurface() first,
 * so an earlier result cannot pass for a new one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RenderTestKit.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

using fern::GLProgram;
using fern::GLProgramState;
using fern::Mat4;
using fern::Vec4;
using fern_test::ClientQuad;
using fern_test::drawQuad;
using fern_test::makeQuad;
using Name = fern::GLProgram::ShaderName;

namespace {

// Every built-in 2D program draws a 100-point quad at (100, 100) over black, blending off, and the pixel in
// its middle (or at a named spot) is checked.
class BuiltinProgramTest : public fern_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Source times one plus destination times zero: each fragment replaces what was there.
        // This is what lets the tests check alpha values such as 200 directly.
        fern::GL::blendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_DEPTH_TEST);
    }

    // The same name gives the same state again, which is how a uniform set by a test reaches the
    // draw that follows.
    GLProgramState* state(const char* name) {
        GLProgramState* found = GLProgramState::getOrCreateWithGLProgramName(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Programs that sample no texture are given texture 0. The GL error check names the program,
    // so a failure in a loop can be placed.
    void draw(const char* name, GLuint texture, const ClientQuad& quad, const Mat4& modelView = Mat4()) {
        fern::GL::bindTexture2D(texture);
        drawQuad(state(name), quad, modelView);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    }

    ::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 2) {
        // The differences are signed integers, and each channel must be within the tolerance by
        // itself. The default of 2 leaves room for rounding when colours are turned into bytes.
        const int d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                         actual.a - expected.a};
        for (int value : d) {
            if (std::abs(value) > tolerance) {
                return ::testing::AssertionFailure()
                       << actual << " is not within " << tolerance << " of " << expected;
            }
        }
        return ::testing::AssertionSuccess();
    }

    const Pixel black{0, 0, 0, 255};
};

const ClientQuad kQuad = makeQuad(100, 100, 200, 200);

TEST_F(BuiltinProgramTest, VertexColourProgramsWithAndWithoutTheModelView) {
    // The model-view shifts the quad from x 100..200 to 200..300, so 250 is covered and 150 stays
    // clear.
    Mat4 moved;
    moved.translate(100, 0, 0);
    const ClientQuad red = makeQuad(100, 100, 200, 200, 255, 0, 0, 255);
    draw(Name::POSITION_COLOR, 0, red, moved);
    EXPECT_TRUE(near(readPixel(250, 150), {255, 0, 0, 255})) << "moved by the model-view";
    EXPECT_TRUE(near(readPixel(150, 150), black));

    const ClientQuad green = makeQuad(100, 100, 200, 200, 0, 255, 0, 255);
    // The same matrix is passed again but must have no effect here: the green quad appears at 150,
    // where the red one left black.
    draw(Name::POSITION_COLOR_NO_MVP, 0, green, moved);
    EXPECT_TRUE(near(readPixel(150, 150), {0, 255, 0, 255})) << "vertices taken as already in eye space";
}

TEST_F(BuiltinProgramTest, TexturePrograms) {
    const GLuint yellow = fern_test::makeSolidTexture(255, 255, 0, 255);
    // The tint halves red: 255 * 128 / 255 = 128. Blue stays 0 because the texture has none.
    // POSITION_TEXTURE ignores the vertex colour and shows the texture's full red.
    const ClientQuad tinted = makeQuad(100, 100, 200, 200, 128, 255, 255, 255);
    struct Case {
        const char* name;
        Pixel expected;
    } cases[] = {
        {Name::POSITION_TEXTURE, {255, 255, 0, 255}},
        {Name::POSITION_TEXTURE_COLOR, {128, 255, 0, 255}},
        {Name::POSITION_TEXTURE_COLOR_NO_MVP, {128, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        clearSurface();
        draw(c.name, yellow, tinted);
        EXPECT_TRUE(near(readPixel(150, 150), c.expected)) << c.name;
        EXPECT_TRUE(near(readPixel(50, 50), black)) << c.name;
    }
}

TEST_F(BuiltinProgramTest, AlphaTestDropsFragmentsAtOrBelowTheThreshold) {
    // Left texel nearly clear, right texel nearly opaque.
    const GLuint texture = fern_test::makeTexture(2, 1, {255, 0, 0, 50, 255, 0, 0, 200});
    // The threshold is 0.5. The left texel's alpha is 50 / 255, about 0.2, and is dropped; the
    // right one's is 200 / 255, about 0.78, and is kept.
    for (const char* name : {Name::POSITION_TEXTURE_ALPHA_TEST, Name::POSITION_TEXTURE_ALPHA_TEST_NO_MV}) {
        clearSurface();
        GLProgram* program = state(name)->getGLProgram();
        // A uniform is written to the program in use, so the program must be made current before
        // the threshold is set.
        program->use();
        program->setUniformLocationWith1f(program->getUniformLocation(Name::UNIFORM_ALPHA_TEST_VALUE), 0.5f);
        draw(name, texture, kQuad);
        // x 120 and 180 are about 0.2 and 0.8 of the way across the quad, one in each texel. The
        // black seen at 120 is the cleared surface, since a dropped fragment writes nothing.
        EXPECT_TRUE(near(readPixel(120, 150), black)) << name;
        EXPECT_TRUE(near(readPixel(180, 150), {255, 0, 0, 200})) << name;
    }
}

TEST_F(BuiltinProgramTest, UniformColourPrograms) {
    // White leaves the uniform colour unchanged when the two are multiplied.
    const GLuint white = fern_test::makeSolidTexture(255, 255, 255, 255);
    GLProgramState* textured = state(Name::POSITION_TEXTURE_U_COLOR);
    textured->getUniformValue("u_color")->setVec4(Vec4(0, 0, 1, 1));
    draw(Name::POSITION_TEXTURE_U_COLOR, white, kQuad);
    EXPECT_TRUE(near(readPixel(150, 150), {0, 0, 255, 255}));

    clearSurface();
    GLProgramState* plain = state(Name::POSITION_U_COLOR);
    plain->getUniformValue("u_color")->setVec4(Vec4(1, 0, 1, 1));
    plain->getUniformValue("u_pointSize")->setFloat(1);
    draw(Name::POSITION_U_COLOR, 0, kQuad);
    EXPECT_TRUE(near(readPixel(150, 150), {255, 0, 255, 255}));
}

TEST_F(BuiltinProgramTest, PointSizeComesFromTheFirstTextureCoordinate) {
    GLProgramState* points = state(Name::POSITION_COLOR_TEXASPOINTSIZE);
    // The vertex arrays are set by hand here, not through drawQuad, so the state is applied first
    // with an identity model-view.
    points->apply(Mat4());
    // 150.5 is the centre of pixel 150. A point 9 wide covers 146 to 155, so pixel 154 is the last
    // one inside and 156 is clear of it.
    const float position[] = {150.5f, 150.5f, 0};
    const float size[] = {9, 0};
    const std::uint8_t color[] = {0, 255, 255, 255};
    fern::GL::enableVertexAttribs(0b111);
    // These pointers are addresses in client memory: no array buffer may be bound, and the arrays
    // must live until glDrawArrays reads them.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, position);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, color);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, size);
    glDrawArrays(GL_POINTS, 0, 1);
    EXPECT_TRUE(near(readPixel(154, 150), {0, 255, 255, 255})) << "inside the 9-pixel point";
    EXPECT_TRUE(near(readPixel(156, 150), black)) << "outside it";
}

TEST_F(BuiltinProgramTest, A8TextureGivesTheVertexColourItsCoverage) {
    // Only alpha carries the coverage. The vertex red stays at 255 and alpha becomes 255 * 128 /
    // 255 = 128, so the colour is not premultiplied.
    const GLuint coverage = fern_test::makeSolidTexture(0, 0, 0, 128);
    draw(Name::POSITION_TEXTURE_A8_COLOR, coverage, makeQuad(100, 100, 200, 200, 255, 0, 0, 255));
    EXPECT_TRUE(near(readPixel(150, 150), {255, 0, 0, 128}));
}

TEST_F(BuiltinProgramTest, LengthProgramDrawsTheUnitDiscWithPremultipliedColour) {
    ClientQuad disc = makeQuad(100, 100, 200, 200, 255, 0, 0, 128);
    // The coordinates run from -1 to 1 across the quad, so their length is the distance from its
    // centre in radii. Pixel 198 lies at 48.5 / 50 = 0.97, inside; pixel (195, 195) lies at about
    // 1.29, outside.
    const float coords[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    std::copy(std::begin(coords), std::end(coords), disc.texCoords);
    draw(Name::POSITION_LENGTH_TEXTURE_COLOR, 0, disc);
    // Red 255 with alpha 128 comes out as 128: the colour is multiplied by alpha.
    EXPECT_TRUE(near(readPixel(150, 150), {128, 0, 0, 128})) << "centre";
    EXPECT_TRUE(near(readPixel(198, 150), {128, 0, 0, 128})) << "just inside the rim";
    EXPECT_TRUE(near(readPixel(195, 195), {0, 0, 0, 0})) << "a corner, outside the disc, drawn clear";
}

TEST_F(BuiltinProgramTest, GreyScaleKeepsLuminanceAndAlpha) {
    const GLuint red = fern_test::makeSolidTexture(255, 0, 0, 200);
    draw(Name::UI_GRAYSCALE, red, kQuad);
    // Red counts for about 0.2126 of luminance, and 255 * 0.2126 is about 54. Alpha passes through
    // unchanged.
    EXPECT_TRUE(near(readPixel(150, 150), {54, 54, 54, 200}));
}

TEST_F(BuiltinProgramTest, LabelPrograms) {
    // Glyph coverage (alpha) and outline coverage (red) in one texture: outline only, glyph, neither.
    const GLuint glyphs = fern_test::makeTexture(3, 1, {255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0});
    // Three texels over 300 points give each 100, so x 50, 150 and 250 read the outline, the glyph
    // and the empty texel.
    const ClientQuad quad = makeQuad(0, 100, 300, 200);
    const Vec4 text(0, 1, 0, 1);
    const Vec4 effect(0, 0, 1, 1);

    GLProgramState* normal = state(Name::LABEL_NORMAL);
    normal->getUniformValue("u_textColor")->setVec4(text);
    draw(Name::LABEL_NORMAL, glyphs, quad);
    EXPECT_TRUE(near(readPixel(150, 150), {0, 255, 0, 255})) << "glyph";
    // The text colour is written with alpha 0 here, whereas the outline program below discards
    // empty fragments and leaves the opaque black of the clear.
    EXPECT_TRUE(near(readPixel(50, 150), {0, 255, 0, 0})) << "no glyph: clear";

    clearSurface();
    GLProgramState* outline = state(Name::LABEL_OUTLINE);
    outline->getUniformValue("u_textColor")->setVec4(text);
    outline->getUniformValue("u_effectColor")->setVec4(effect);
    draw(Name::LABEL_OUTLINE, glyphs, quad);
    EXPECT_TRUE(near(readPixel(50, 150), {0, 0, 255, 255})) << "outline";
    EXPECT_TRUE(near(readPixel(150, 150), {0, 255, 0, 255})) << "glyph over outline";
    EXPECT_TRUE(near(readPixel(250, 150), black)) << "neither: discarded";

    clearSurface();
    GLProgramState* distance = state(Name::LABEL_DISTANCEFIELD_NORMAL);
    distance->getUniformValue("u_textColor")->setVec4(Vec4(1, 1, 0, 1));
    draw(Name::LABEL_DISTANCEFIELD_NORMAL, glyphs, quad);
    EXPECT_TRUE(near(readPixel(150, 150), {255, 255, 0, 255})) << "inside the field";
    EXPECT_TRUE(near(readPixel(50, 150), {255, 255, 0, 0})) << "outside it";

    clearSurface();
    // A field falling off around the glyph: 0.3 lies in the glow, outside the glyph's edge.
    const GLuint field = fern_test::makeTexture(2, 1, {0, 0, 0, 77, 0, 0, 0, 255});
    GLProgramState* glow = state(Name::LABEL_DISTANCEFIELD_GLOW);
    glow->getUniformValue("u_textColor")->setVec4(text);
    glow->getUniformValue("u_effectColor")->setVec4(effect);
    draw(Name::LABEL_DISTANCEFIELD_GLOW, field, makeQuad(100, 100, 200, 200));
    EXPECT_TRUE(near(readPixel(180, 150), {0, 255, 0, 255})) << "glyph";
    // The glow is premultiplied, with blue and alpha both at half. The tolerance is wider because
    // 77 / 255 is not exactly 0.3.
    EXPECT_TRUE(near(readPixel(120, 150), {0, 0, 128, 128}, 4)) << "half-strength glow";
}

TEST_F(BuiltinProgramTest, CameraClearWritesColourAndItsUniformDepth) {
    GLProgramState* clear = state(Name::CAMERA_CLEAR);
    // The corners are given in clip space, so -1 to 1 covers the whole surface.
    const ClientQuad fullScreen = makeQuad(-1, -1, 1, 1, 0, 0, 255, 255);
    // GL writes depth only while the depth test is enabled, so the test is on even though
    // GL_ALWAYS lets every fragment pass.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    // Depth -0.5 in clip space is 0.25 in the depth buffer, nearer than a 2D quad at z 0 (0.5).
    clear->setUniformFloat("depth", -0.5f);
    draw(Name::CAMERA_CLEAR, 0, fullScreen);
    EXPECT_TRUE(near(readPixel(10, 10), {0, 0, 255, 255}));

    glDepthFunc(GL_LESS);
    draw(Name::POSITION_COLOR, 0, makeQuad(100, 100, 200, 200, 255, 0, 0, 255));
    EXPECT_TRUE(near(readPixel(150, 150), {0, 0, 255, 255})) << "hidden behind the written depth";

    // Under GL_LESS the new depth would lose to the 0.25 already stored. Clip depth 0.5 becomes
    // (0.5 + 1) / 2 = 0.75, behind the quad's 0.5, so the red quad now shows.
    glDepthFunc(GL_ALWAYS);
    clear->setUniformFloat("depth", 0.5f);
    draw(Name::CAMERA_CLEAR, 0, fullScreen);
    glDepthFunc(GL_LESS);
    draw(Name::POSITION_COLOR, 0, makeQuad(100, 100, 200, 200, 255, 0, 0, 255));
    EXPECT_TRUE(near(readPixel(150, 150), {255, 0, 0, 255})) << "in front of depth 0.75";
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

}  // namespace
