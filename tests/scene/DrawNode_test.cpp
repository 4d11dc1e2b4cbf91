// The draw node: what its polygons add, how its arrays grow and upload, and every kind on a small canvas,
// with and without vertex array objects.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <climits>
#include <string>

#include "support/RenderTestKit.h"
#include "base/Director.h"
#include "scene/DrawNode.h"
#include "scene/Scene.h"

using namespace fern;
using fern_test::GLRecorder;

namespace {

// Opens the arrays to the test, and puts points and lines in them (no drawing operation of the node adds
// those).
class OpenDrawNode : public DrawNode {
public:
    // The result of init is ignored, and the node is handed to the autorelease pool, so a test
    // deletes nothing; a node put in a scene is kept by that scene.
    static OpenDrawNode* create() {
        auto* node = new OpenDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    // The batches come back by reference, so a count read later shows what was drawn since. A
    // buffer pointer copied out of one is good only until the array grows.
    const Batch& triangles() const { return _triangles; }
    const Batch& points() const { return _points; }
    const Batch& lines() const { return _lines; }

    // A round dot of `size` pixels.
    void addPoint(const Vec2& at, float size, const Color4B& color) {
        // Room is asked for before the index is used, since growing can replace the buffer. A
        // failed assertion leaves only this helper: the write is skipped and the calling test goes
        // on.
        ASSERT_TRUE(ensureCapacityGLPoint(1));
        // The dot's size travels in the first texture coordinate; the second stays 0.
        _points.buffer[_points.count++] = {at, color, Tex2F(size, 0)};
        _points.dirty = true;
    }
    void addLine(const Vec2& from, const Vec2& to, const Color4B& color) {
        // Room for both ends is requested at once, so neither of the two writes below can run past
        // the array.
        ASSERT_TRUE(ensureCapacityGLLine(2));
        _lines.buffer[_lines.count++] = {from, color, Tex2F()};
        _lines.buffer[_lines.count++] = {to, color, Tex2F()};
        _lines.dirty = true;
    }
};

void drawSquare(DrawNode* node, float x, float y, float size, const Color4F& fill, float borderWidth = 0,
                const Color4F& border = Color4F(0, 0, 0, 0)) {
    // The corners follow the outline in order, from (x, y) to the right and then round. The fan
    // and the border both take neighbouring entries as sides, so another order would give another
    // shape.
    const Vec2 corners[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    node->drawPolygon(corners, 4, fill, borderWidth, border);
}

class DrawNodeTest : public fern_test::RenderTest {};

TEST_F(DrawNodeTest, APolygonAddsItsFanAndABandWhenTheBorderShows) {
    OpenDrawNode* node = OpenDrawNode::create();
    // The counts are vertices. Four corners make a fan of 4 - 2 = 2 triangles, which is 6
    // vertices; a visible border adds two triangles for each of the four sides, 24 more, giving
    // 30. A border needs both a width and some alpha: the last case has width 5 but alpha 0 and
    // adds nothing.
    struct Case {
        const char* name;
        float width;
        Color4F border;
        int added;
    } cases[] = {
        {"no border", 0, Color4F::GREEN, 6},
        {"opaque 1-unit border", 1, Color4F::GREEN, 30},
        {"invisible border colour", 5, Color4F(0, 1, 0, 0), 6},
    };
    for (const Case& c : cases) {
        // The three squares pile up in the same array, so each case is measured as a difference.
        const int before = node->triangles().count;
        drawSquare(node, 0, 0, 10, Color4F::RED, c.width, c.border);
        EXPECT_EQ(node->triangles().count - before, c.added) << c.name;
    }

    const V2F_C4B_T2F& first = node->triangles().buffer[0];
    EXPECT_EQ(first.colors, Color4B(255, 0, 0, 255));
    EXPECT_EQ(first.texCoords.u, 0);

    // The band of the bordered square: 10 triangles after its 2 fill triangles, one unit either side of
    // the outline, the texture coordinates running from -normal to +normal across it.
    const V2F_C4B_T2F* band = node->triangles().buffer + 6 + 6;
    // The pointer has skipped the 6 vertices of the borderless square and the 6 fill vertices of
    // the bordered one, so green must start exactly here.
    EXPECT_EQ(band[0].colors, Color4B(0, 255, 0, 255));
    EXPECT_NEAR(band[0].vertices.x, -1, 1e-5);  // (0, 0) moved against its corner's offset
    EXPECT_NEAR(band[0].vertices.y, -1, 1e-5);
    // At (10, 0) the corner's offset is (-1, 1), pointing into the square, so adding it gives (9,
    // 1). At (0, 0) the offset is (1, 1), and subtracting it gave (-1, -1).
    EXPECT_NEAR(band[2].vertices.x, 9, 1e-5);  // (10, 0) moved along its corner's offset
    EXPECT_NEAR(band[2].vertices.y, 1, 1e-5);
    EXPECT_NEAR(band[0].texCoords.v, -1, 1e-5);
    EXPECT_NEAR(band[2].texCoords.v, 1, 1e-5);

    const Vec2 two[] = {{0, 0}, {1, 1}};
    const int before = node->triangles().count;
    node->drawPolygon(two, 2, Color4F::RED, 1, Color4F::RED);
    // The null array comes with a count of 4, so the check on the number of vertices cannot be
    // what turns it away.
    node->drawPolygon(nullptr, 4, Color4F::RED, 1, Color4F::RED);
    EXPECT_EQ(node->triangles().count, before) << "fewer than three vertices draw nothing";
}

TEST_F(DrawNodeTest, ArraysStartAtTheirCapacitiesAndGrowByAtLeastDoubling) {
    OpenDrawNode* node = OpenDrawNode::create();
    EXPECT_EQ(node->triangles().capacity, 512);
    EXPECT_EQ(node->points().capacity, 64);
    EXPECT_EQ(node->lines().capacity, 256);

    // 85 squares take 510 of the 512 vertices. The next one needs 516, and the array grows by the
    // larger of its capacity and the request: 512 + 512 = 1024.
    for (int square = 1; square <= 85; ++square) drawSquare(node, 0, 0, 1, Color4F::RED);
    EXPECT_EQ(node->triangles().capacity, 512);
    drawSquare(node, 0, 0, 1, Color4F::RED);
    EXPECT_EQ(node->triangles().capacity, 1024) << "at the 86th square";
    EXPECT_EQ(node->triangles().count, 86 * 6);
    // Index 509 is the last vertex of the 85th square, written before the growth, so it is right
    // only if the old contents were carried over.
    EXPECT_EQ(node->triangles().buffer[85 * 6 - 1].colors, Color4B(255, 0, 0, 255)) << "kept across growth";

    OpenDrawNode* big = OpenDrawNode::create();
    // Here the request is larger than the capacity, so it decides the growth: 512 + 600 = 1112,
    // more than double.
    EXPECT_TRUE(big->ensureCapacity(600));
    EXPECT_EQ(big->triangles().capacity, 1112);
}

TEST_F(DrawNodeTest, RoomThatCannotBeHadIsRefusedAndChangesNothing) {
    OpenDrawNode* node = OpenDrawNode::create();
    drawSquare(node, 0, 0, 1, Color4F::RED);
    // Kept to show that a refused request does not even move the array.
    V2F_C4B_T2F* buffer = node->triangles().buffer;
    // With 6 vertices already in place, adding INT_MAX to the count would overflow an int, so the
    // refusal has to come before such a sum is relied on.
    EXPECT_FALSE(node->ensureCapacity(INT_MAX));
    EXPECT_FALSE(node->ensureCapacityGLLine(-1));
    EXPECT_EQ(node->triangles().capacity, 512);
    EXPECT_EQ(node->triangles().buffer, buffer);
    EXPECT_EQ(node->triangles().count, 6);

    drawSquare(node, 0, 0, 1, Color4F::RED);
    EXPECT_EQ(node->triangles().count, 12) << "still usable";
}

class DrawNodeDrawingTest : public fern_test::RenderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The extension is hidden before the base fixture sets up, so that anything looking for it
        // during the set-up already finds it missing.
        if (!GetParam()) GLRecorder::hideExtension("vertex_array_object");
        RenderTest::SetUp();
    }
    void TearDown() override {
        RenderTest::TearDown();
        // Hiding is static state of the recorder and would otherwise reach into the tests that
        // follow.
        GLRecorder::showAllExtensions();
    }
    // Puts an empty node in a running scene but draws no frame, so a test can fill the node, or
    // start recording, before the first one.
    OpenDrawNode* show() {
        OpenDrawNode* node = OpenDrawNode::create();
        Scene* scene = Scene::create();
        scene->addChild(node);
        Director::getInstance()->runWithScene(scene);
        return node;
    }
    static void frame() { Director::getInstance()->mainLoop(); }
};

TEST_P(DrawNodeDrawingTest, EveryKindReachesTheScreen) {
    OpenDrawNode* node = show();
    // A red square with a 4-unit green border, a blue dot and a white line.
    drawSquare(node, 10, 10, 100, Color4F::RED, 4, Color4F::GREEN);
    node->addPoint(Vec2(200, 200), 10, Color4B(0, 0, 255, 255));
    // The half unit puts the line through the pixel centres of row 300, the row read below,
    // instead of on the border between two rows.
    node->addLine(Vec2(150, 300.5f), Vec2(300, 300.5f), Color4B(255, 255, 255, 255));
    GLRecorder gl;
    frame();

    EXPECT_EQ(readPixel(60, 60), (Pixel{255, 0, 0, 255}));
    // The 4-unit border reaches from 6 to 14 around the lower edge at y = 10: rows 8 and 12 are
    // green, row 4 is outside.
    EXPECT_EQ(readPixel(60, 8), (Pixel{0, 255, 0, 255})) << "outside the edge, within the band";
    EXPECT_EQ(readPixel(60, 12), (Pixel{0, 255, 0, 255})) << "inside the edge, within the band";
    EXPECT_EQ(readPixel(60, 4), (Pixel{0, 0, 0, 255})) << "beyond the band";
    EXPECT_EQ(readPixel(200, 200), (Pixel{0, 0, 255, 255}));
    // The centre of this pixel is 3.5 units off on both axes, about 4.95 from the dot's centre and
    // just within its radius of 5.
    EXPECT_EQ(readPixel(203, 203), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(readPixel(210, 200), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(220, 300), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(220, 310), (Pixel{0, 0, 0, 255}));

    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLES, 0, 30}), 1);
    EXPECT_EQ(gl.count("glDrawArrays", {GL_POINTS, 0, 1}), 1);
    EXPECT_EQ(gl.count("glDrawArrays", {GL_LINES, 0, 2}), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(DrawNodeDrawingTest, HalfTransparentFillIsBlendedAsPremultiplied) {
    OpenDrawNode* node = show();
    // Over black, 255 * 0.5 leaves 127 or 128. A colour not multiplied by its alpha would show 255
    // under this blending, and one multiplied twice about 64.
    drawSquare(node, 0, 0, 50, Color4F(1, 0, 0, 0.5f));
    frame();
    const Pixel pixel = readPixel(25, 25);
    EXPECT_NEAR(pixel.r, 127, 1);
    EXPECT_EQ(pixel.g, 0);
}

TEST_P(DrawNodeDrawingTest, BuffersUploadWholeOnlyAfterAChange) {
    OpenDrawNode* node = show();
    frame();  // nothing to draw: the first uploads wait for content
    drawSquare(node, 10, 10, 100, Color4F::RED);

    GLRecorder gl;
    frame();
    // A vertex takes 20 bytes: two floats of position, four colour bytes and two floats of texture
    // coordinates.
    EXPECT_EQ(gl.count("glBufferData", {GL_ARRAY_BUFFER, 512 * 20}), 1) << "the whole capacity, once";
    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLES}), 1);

    gl.clear();
    frame();
    EXPECT_EQ(gl.count("glBufferData", {GL_ARRAY_BUFFER, 512 * 20}), 0) << "unchanged: no upload";
    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLES}), 1);

    node->clear();
    gl.clear();
    frame();
    EXPECT_EQ(gl.count("glBufferData", {GL_ARRAY_BUFFER, 512 * 20}), 0);
    EXPECT_EQ(gl.count("glDrawArrays", {GL_TRIANGLES}), 0) << "cleared: no command";
    // The black pixel shows that the square of the earlier frames is really gone from the screen.
    EXPECT_EQ(readPixel(60, 60), (Pixel{0, 0, 0, 255}));

    drawSquare(node, 10, 10, 100, Color4F::GREEN);
    gl.clear();
    frame();
    EXPECT_EQ(gl.count("glBufferData", {GL_ARRAY_BUFFER, 512 * 20}), 1);
    EXPECT_EQ(readPixel(60, 60), (Pixel{0, 255, 0, 255}));
}

TEST_P(DrawNodeDrawingTest, GrowthIsUploadedAtTheNewCapacity) {
    OpenDrawNode* node = show();
    // 600 vertices exceed 512, so the array doubles to 1024. The last square spans x from 297 to
    // 300 and lies wholly past the old capacity; the pixel read at 298 therefore depends on the
    // grown part.
    for (int square = 0; square < 100; ++square) drawSquare(node, square * 3.0f, 0, 3, Color4F::BLUE);
    GLRecorder gl;
    frame();
    EXPECT_EQ(gl.count("glBufferData", {GL_ARRAY_BUFFER, 1024 * 20}), 1);
    EXPECT_EQ(readPixel(298, 1), (Pixel{0, 0, 255, 255}));
}

// Every drawing test runs twice, with false hiding the vertex array extension and true leaving it
// in place.
INSTANTIATE_TEST_SUITE_P(VertexPaths, DrawNodeDrawingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithVAO" : "WithoutVAO");
                         });

}  // namespace
