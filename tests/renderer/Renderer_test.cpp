/*
 * Checks how the renderer turns queued commands into GL draws: order by global order, batching by
 * material, groups, culling, and the GL state each kind draws with. Tests mostly queue commands
 * through a shared fixture, call render(), then compare recorded GL calls and read-back pixels
 * with expected values. The fixture is a template over its base, so one helper body can run both
 * with vertex array objects and without them. Commands and their vertex data are handed over by
 * address, so they must stay alive until render() returns.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/RenderTestKit.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"
#include "base/AutoreleasePool.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/MeshCommand.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"
#include "support/SceneTestKit.h"
#include "scene/Camera.h"
#include "scene/Scene.h"

using fern::BlendFunc;
using fern::Color4B;
using fern::CustomCommand;
using fern::GLProgramState;
using fern::Mat4;
using fern::QuadCommand;
using fern::Renderer;
using fern::TrianglesCommand;
using fern::V3F_C4B_T2F;
using fern::V3F_C4B_T2F_Quad;
using fern_test::GLRecorder;
using Name = fern::GLProgram::ShaderName;

#ifdef __GLIBC__
namespace {
// Counts calls, not values. A test compares the count before and after a step, so options set
// earlier by other code do not disturb it.
int allocatorOptionsSet = 0;
}  // namespace

// Every allocator option set in this program is counted: defined here, the C library's call is this one.
extern "C" int mallopt(int, int) {
    ++allocatorOptionsSet;
    // 1 is mallopt's success value. The option itself is not applied, so callers carry on as if it
    // had been.
    return 1;
}
#endif

namespace {

// A quad covering [x0, x1] x [y0, y1] in one colour.
V3F_C4B_T2F_Quad makeVertexQuad(float x0, float y0, float x1, float y1, Color4B color) {
    // Builds one vertex at depth 0. The colour is the same for all corners, so a pixel read
    // anywhere inside the quad gives one expected value.
    auto corner = [&](float x, float y, float u, float v) {
        return V3F_C4B_T2F{fern::Vec3(x, y, 0), color, fern::Tex2F(u, v)};
    };
    // Corners go top left, bottom left, top right, bottom right, with texture v growing downwards.
    // The index lists {0, 1, 2, 3, 2, 1} below rely on this order: they make the triangles top
    // left, bottom left, top right and bottom right, top right, bottom left, which together fill
    // the rectangle.
    return {corner(x0, y1, 0, 0), corner(x0, y0, 0, 1), corner(x1, y1, 1, 0), corner(x1, y0, 1, 1)};
}

// The default state of the fixture's commands. Its program takes no model-view, so vertices are
// moved on the CPU before they are uploaded. That is what lets commands with different model-views
// share a draw.
GLProgramState* batchedState() {
    return GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_COLOR_NO_MVP);
}

// Holds what the renderer tests share: the director's renderer, two textures and the quad commands
// queued so far. Fixture supplies the GL surface and pixel access, and decides whether vertex
// array objects are in use.
template <class Fixture>
class RendererTestBase : public Fixture {
protected:
    // The base set-up has to come first, as the textures made here need the GL surface it
    // prepares.
    void SetUp() override {
        Fixture::SetUp();
        renderer = fern::Director::getInstance()->getRenderer();
        white = fern_test::whiteTexture();
        // Looks the same as `white` but is a separate texture. A quad using it breaks a batch
        // without changing any pixel, so a test can tell a material change from a visible one.
        other = fern_test::makeSolidTexture(255, 255, 255, 255);
    }

    // A quad command over `quad`, queued at `globalOrder`.
    QuadCommand& queueQuad(V3F_C4B_T2F_Quad* quad, GLuint texture, float globalOrder = 0,
                           GLProgramState* state = nullptr, int64_t count = 1) {
        // Each command has its own heap allocation because the renderer is given its address.
        // Growth of the vector moves the pointers, not the commands, so queued addresses and
        // returned references stay valid for the whole test.
        commands.push_back(std::make_unique<QuadCommand>());
        QuadCommand& command = *commands.back();
        // `quad` points at `count` consecutive quads, and the command keeps using that memory
        // until it is drawn. Blending is off, so a quad's colour replaces what is below it and
        // expected pixels need no mixing.
        command.init(globalOrder, texture, state ? state : batchedState(), BlendFunc::BLEND_OFF, quad, count,
                     Mat4(), 0);
        renderer->addCommand(&command);
        return command;
    }

    // Overlapping quads of the two non-zero groups.
    void frontQuadWins() {
        V3F_C4B_T2F_Quad front = makeVertexQuad(100, 100, 200, 200, Color4B::GREEN);
        V3F_C4B_T2F_Quad back = makeVertexQuad(50, 50, 250, 250, Color4B::RED);
        // The front quad is queued first on purpose. Drawn in arrival order, the larger red quad
        // would cover it and (150, 150) would read red. Sorting puts -1 before 1, so green ends on
        // top there, while (60, 60) lies in the red quad alone.
        queueQuad(&front, white, 1);
        queueQuad(&back, white, -1);
        renderer->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The base class depends on a template parameter, so its members are not found by plain
        // name here; `this->` delays the lookup until the fixture is known.
        EXPECT_EQ(this->readPixel(150, 150), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(this->readPixel(60, 60), (Pixel{255, 0, 0, 255}));
    }

    // Single-quad triangle commands share the quad index pattern until a command of another shape joins the
    // batch. Whatever the order, one draw covers all three shapes, each where its vertices and model-view put
    // it: a red quad, a blue triangle and a green quad moved 100 points right.
    void mixedShapesShareOneDraw() {
        // Both quads have the same coordinates. The green one reaches x from 110 to 140 through
        // its model-view alone, so a model-view applied to the wrong command shows up in the
        // pixels.
        V3F_C4B_T2F_Quad red = makeVertexQuad(10, 10, 40, 40, Color4B::RED);
        V3F_C4B_T2F_Quad green = makeVertexQuad(10, 10, 40, 40, Color4B::GREEN);
        V3F_C4B_T2F triangle[3] = {{fern::Vec3(60, 60, 0), Color4B::BLUE, fern::Tex2F()},
                                   {fern::Vec3(90, 60, 0), Color4B::BLUE, fern::Tex2F()},
                                   {fern::Vec3(60, 90, 0), Color4B::BLUE, fern::Tex2F()}};
        unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
        unsigned short triangleIndices[3] = {0, 1, 2};
        Mat4 moved;
        Mat4::createTranslation(100, 0, 0, &moved);
        TrianglesCommand shapes[3];
        // A quad is four vertices in a row, so its address can serve as a vertex array for a
        // triangles command: 4 vertices and 6 indices.
        shapes[0].init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                       {reinterpret_cast<V3F_C4B_T2F*>(&red), quadIndices, 4, 6}, Mat4(), 0);
        shapes[1].init(0, white, batchedState(), BlendFunc::BLEND_OFF, {triangle, triangleIndices, 3, 3},
                       Mat4(), 0);
        shapes[2].init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                       {reinterpret_cast<V3F_C4B_T2F*>(&green), quadIndices, 4, 6}, moved, 0);
        // The orders place the odd shape at different points of the batch: between the quads, in
        // front of them, and after both, the last with either quad leading. Each one makes the
        // change from the shared quad indices to written ones happen at another moment.
        const int orders[][3] = {{0, 1, 2}, {1, 0, 2}, {0, 2, 1}, {2, 0, 1}};
        for (const auto& order : orders) {
            SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
            // The surface is wiped on each pass. Otherwise pixels left by the previous order would
            // satisfy the checks even if this pass drew nothing.
            this->clearSurface();
            for (int i : order) renderer->addCommand(&shapes[i]);
            GLRecorder gl;
            renderer->render();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // The arguments read as GL_TRIANGLES (4), 15 indices, GL_UNSIGNED_SHORT (5123), offset
            // 0. The 15 are 6 + 3 + 6, so a missing shape or a second draw changes the trace. It
            // also shows that the commands of the pass before have left the queue.
            EXPECT_EQ(gl.trace({"glDrawElements"}),
                      (std::vector<std::string>{"glDrawElements(4, 15, 5123, 0)"}));
            EXPECT_EQ(this->readPixel(25, 25), (Pixel{255, 0, 0, 255}));
            // The triangle's long side is the line x + y = 150. (65, 65) adds up to 130 and lies
            // inside; (85, 85) adds up to 170 and must stay black, which it would not if the
            // triangle were drawn as a square.
            EXPECT_EQ(this->readPixel(65, 65), (Pixel{0, 0, 255, 255}));
            EXPECT_EQ(this->readPixel(85, 85), (Pixel{0, 0, 0, 255}));
            EXPECT_EQ(this->readPixel(125, 25), (Pixel{0, 255, 0, 255}));
        }
    }

    // A command of four vertices and six indices is a quad only when its indices are the quad's: this one
    // draws the lower-left half of its square twice over, batched between single quads.
    void fourVerticesWithOtherIndicesDrawTheirOwnTriangles() {
        V3F_C4B_T2F_Quad red = makeVertexQuad(10, 10, 40, 40, Color4B::RED);
        V3F_C4B_T2F_Quad green = makeVertexQuad(60, 10, 90, 40, Color4B::GREEN);
        V3F_C4B_T2F_Quad blue = makeVertexQuad(110, 10, 140, 40, Color4B::BLUE);
        unsigned short quadIndices[6] = {0, 1, 2, 3, 2, 1};
        // Top left, bottom left, bottom right.
        unsigned short halfIndices[6] = {0, 1, 3, 0, 1, 3};
        TrianglesCommand shapes[3];
        // The odd command sits between two real quads, so the batch has to leave the quad pattern
        // for it and still index the blue quad correctly afterwards.
        shapes[0].init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                       {reinterpret_cast<V3F_C4B_T2F*>(&red), quadIndices, 4, 6}, Mat4(), 0);
        shapes[1].init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                       {reinterpret_cast<V3F_C4B_T2F*>(&green), halfIndices, 4, 6}, Mat4(), 0);
        shapes[2].init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                       {reinterpret_cast<V3F_C4B_T2F*>(&blue), quadIndices, 4, 6}, Mat4(), 0);
        this->clearSurface();
        for (TrianglesCommand& shape : shapes) renderer->addCommand(&shape);
        GLRecorder gl;
        renderer->render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // 18 is 3 x 6, the same total that three real quads would give, so the trace proves one
        // shared draw but not the shape. The pixels below settle that.
        EXPECT_EQ(gl.trace({"glDrawElements"}), (std::vector<std::string>{"glDrawElements(4, 18, 5123, 0)"}));
        // A quad is split along the diagonal from bottom left to top right. (15, 35) lies in its
        // upper triangle and (35, 15) in the lower one, so the two reads together show that both
        // were drawn. The blue quad is read the same way.
        EXPECT_EQ(this->readPixel(15, 35), (Pixel{255, 0, 0, 255}));
        EXPECT_EQ(this->readPixel(35, 15), (Pixel{255, 0, 0, 255}));
        // The half square keeps points up to the line from (60, 40) to (90, 10), where x + y =
        // 100. (65, 15) gives 80 and is green. (85, 35) gives 120 and stays black, though the
        // ordinary quad indices would have covered it.
        EXPECT_EQ(this->readPixel(65, 15), (Pixel{0, 255, 0, 255}));
        EXPECT_EQ(this->readPixel(85, 35), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(this->readPixel(115, 35), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(this->readPixel(135, 15), (Pixel{0, 0, 255, 255}));
    }

    // Borrowed from the director; the fixture does not delete it.
    Renderer* renderer = nullptr;
    GLuint white = 0;
    GLuint other = 0;
    // Keeps the commands made by queueQuad alive until the fixture is destroyed, since the
    // renderer's queues hold bare addresses.
    std::vector<std::unique_ptr<QuadCommand>> commands;
};

using RendererTest = RendererTestBase<fern_test::RenderTest>;
using RendererWithoutVAOTest = RendererTestBase<fern_test::RenderTestWithoutVAO>;

TEST_F(RendererTest, MaterialIdsHashProgramTextureAndBlend) {
    V3F_C4B_T2F_Quad quad = makeVertexQuad(0, 0, 1, 1, Color4B::WHITE);
    QuadCommand a;
    QuadCommand b;
    Mat4 moved;
    moved.translate(5, 0, 0);
    a.init(0, 7, batchedState(), BlendFunc::BLEND_PREMULTIPLIED, &quad, 1, Mat4(), 0);
    b.init(0, 7, batchedState(), BlendFunc::BLEND_PREMULTIPLIED, &quad, 1, moved, 0);
    // The id is a 32-bit xxHash with seed 0 over four 32-bit words: program, texture, blend source
    // and blend destination. The order of the words matters, as swapping two of them gives another
    // hash. The two GL constants are the factors of premultiplied blending.
    const uint32_t key[4] = {batchedState()->getGLProgram()->getProgram(), 7, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    EXPECT_EQ(a.getMaterialID(), XXH32(key, sizeof(key), 0));
    EXPECT_EQ(b.getMaterialID(), a.getMaterialID()) << "model-views do not matter";
    EXPECT_FALSE(a.isSkipBatching());

    // Only the texture name changes, from 7 to 8, and the id has to follow. The quad is never
    // drawn here, so the names need not belong to real textures.
    b.init(0, 8, batchedState(), BlendFunc::BLEND_PREMULTIPLIED, &quad, 1, moved, 0);
    EXPECT_NE(b.getMaterialID(), a.getMaterialID());

    GLProgramState* uniforms = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_U_COLOR);
    QuadCommand withUniforms;
    // A state that carries uniforms cannot be described by the hashed key, so the command gets id
    // 0 and asks to be left out of batching.
    withUniforms.init(0, 7, uniforms, BlendFunc::BLEND_OFF, &quad, 1, Mat4(), 0);
    EXPECT_EQ(withUniforms.getMaterialID(), 0u);
    EXPECT_TRUE(withUniforms.isSkipBatching());

    V3F_C4B_T2F vertices[3] = {};
    // Seven indices make two triangles with one index left over, so the count is cut to 6. Passing
    // the seventh on would shift the triangles of any command that follows in the same batch.
    unsigned short indices[7] = {0, 1, 2, 0, 1, 2, 0};
    TrianglesCommand triangles;
    triangles.init(0, 7, uniforms, BlendFunc::BLEND_OFF, {vertices, indices, 3, 7}, Mat4(), 0);
    EXPECT_EQ(triangles.getIndexCount(), 6) << "whole triangles only";
    EXPECT_EQ(triangles.getMaterialID(), 0u);
    EXPECT_FALSE(triangles.isSkipBatching()) << "kept in the batch, but drawn in a run of its own";
}

TEST_F(RendererTest, CustomCommandsKeepTheir3DFlagWhenOnlyTheOrderChanges) {
    CustomCommand command;
    // The flag is set before init. The overload that takes just an order leaves it alone, while
    // the one with a model-view and flags derives it from the flags, so flags of 0 clear it. The
    // ordering tests below depend on the first behaviour.
    command.set3D(true);
    command.init(4);
    EXPECT_TRUE(command.is3D());
    EXPECT_EQ(command.getGlobalOrder(), 4);
    command.init(2, Mat4(), 0);
    EXPECT_FALSE(command.is3D());
}

TEST_F(RendererTest, GroupIdsAreReusedLastFreedFirst) {
    auto first = std::make_unique<fern::GroupCommand>();
    const int id = first->getRenderQueueID();
    EXPECT_GT(id, 0) << "queue 0 is the main queue";
    first->init(3);
    EXPECT_EQ(first->getRenderQueueID(), id);
    // Destroying the group gives its queue id back, and the next group made takes that id. The id
    // is saved as a number beforehand because the object is gone by the time it is compared.
    first.reset();
    fern::GroupCommand second;
    EXPECT_EQ(second.getRenderQueueID(), id);
}

TEST_F(RendererTest, ConsecutiveQuadsOfOneMaterialAreOneDraw) {
    V3F_C4B_T2F_Quad quads[3] = {makeVertexQuad(0, 0, 10, 10, Color4B::RED),
                                 makeVertexQuad(20, 0, 30, 10, Color4B::RED),
                                 makeVertexQuad(40, 0, 50, 10, Color4B::RED)};
    // The quads lie apart, but position plays no part in batching: program, texture and blending
    // match, so the three become one draw of 3 x 6 = 18 indices.
    for (auto& quad : quads) queueQuad(&quad, white);
    renderer->clearDrawStats();
    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements"), 1);
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 18}), 1);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 18) << "the vertex counter counts indices";
}

TEST_F(RendererTest, EveryChangeOfMaterialStartsADraw) {
    V3F_C4B_T2F_Quad quads[3] = {makeVertexQuad(0, 0, 10, 10, Color4B::RED),
                                 makeVertexQuad(20, 0, 30, 10, Color4B::RED),
                                 makeVertexQuad(40, 0, 50, 10, Color4B::RED)};
    // The first and third quads have the same material but are not merged across the second. Doing
    // so would change the order of drawing, so three draws are expected, not two.
    queueQuad(&quads[0], white);
    queueQuad(&quads[1], other);
    queueQuad(&quads[2], white);
    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements"), 3);

    // A custom command flushes what is batched.
    gl.clear();
    // Both quads have one material and would be a single draw if they were neighbours. The custom
    // command may change GL state or draw by itself, so the first quad must be out before it runs,
    // which gives two draws.
    queueQuad(&quads[0], white);
    CustomCommand custom;
    custom.init(0);
    int executed = 0;
    custom.func = [&] { ++executed; };
    renderer->addCommand(&custom);
    queueQuad(&quads[1], white);
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements"), 2);
    EXPECT_EQ(executed, 1);

    // Uniform-carrying states never share a draw.
    gl.clear();
    GLProgramState* uniforms = GLProgramState::getOrCreateWithGLProgramName(Name::POSITION_TEXTURE_U_COLOR);
    // Both commands use the very same state object, and even so they are drawn one by one.
    queueQuad(&quads[0], white, 0, uniforms);
    queueQuad(&quads[1], white, 0, uniforms);
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements"), 2);
}

// Triangles whose states carry uniforms stay in the batch but each starts a draw of its own with its own
// values, also when the run before it ended with material id 0 too.
TEST_F(RendererTest, TrianglesOfMaterialIdZeroEachDrawWithTheirOwnUniforms) {
    // The vertex shader applies the projection alone, so positions must arrive already moved by
    // the model-view. The colour comes from u_tint and not from the vertices, so each pixel tells
    // which state's value was in force.
    auto program = fern_test::makeOwned<fern::GLProgram>();
    ASSERT_TRUE(program->initWithByteArrays(R"(
attribute vec4 a_position;
void main() {
    gl_Position = FN_PMatrix * a_position;
}
)",
                                            R"(
uniform vec4 u_tint;
void main() {
    gl_FragColor = u_tint;
}
)"));
    ASSERT_TRUE(program->link());
    // Uniform locations exist only once the program is linked, and the states below look up u_tint
    // by name, so the order is link, update, then init of the states.
    program->updateUniforms();
    auto red = fern_test::makeOwned<GLProgramState>();
    auto green = fern_test::makeOwned<GLProgramState>();
    // Two states share one program. A GL program holds a single value per uniform at a time, so
    // u_tint has to be set again between the two draws; in a merged draw both squares would have
    // one colour.
    red->init(program.get());
    green->init(program.get());
    red->getUniformValue("u_tint")->setVec4(fern::Vec4(1, 0, 0, 1));
    green->getUniformValue("u_tint")->setVec4(fern::Vec4(0, 1, 0, 1));

    V3F_C4B_T2F_Quad left = makeVertexQuad(10, 10, 60, 60, Color4B::WHITE);
    V3F_C4B_T2F_Quad right = makeVertexQuad(100, 10, 150, 60, Color4B::WHITE);
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    TrianglesCommand first;
    TrianglesCommand second;
    first.init(0, white, red.get(), BlendFunc::BLEND_OFF, {&left.tl, indices, 4, 6}, Mat4(), 0);
    second.init(0, white, green.get(), BlendFunc::BLEND_OFF, {&right.tl, indices, 4, 6}, Mat4(), 0);
    // Both ids are 0, so a comparison of ids alone would call them one material. The checks below
    // are worthless without this, hence the assertions that stop the test.
    ASSERT_EQ(first.getMaterialID(), 0u);
    ASSERT_EQ(second.getMaterialID(), 0u);
    renderer->addCommand(&first);
    renderer->addCommand(&second);

    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 6}), 2);
    // The second draw comes from the change of uniforms, not from a full buffer, so the flush that
    // goes with an overflowing batch must be absent.
    EXPECT_EQ(gl.count("glFlush"), 0);
    EXPECT_EQ(readPixel(35, 35), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(readPixel(125, 35), (Pixel{0, 255, 0, 255}));
}

TEST_F(RendererTest, MoreQuadsThanABatchHoldsSplitIntoTwoDraws) {
    // One quad more than fits. 16384 quads have 65536 vertices, which is as many as 16-bit indices
    // can address (0 to 65535), and the last quad goes to a second draw.
    constexpr int kCount = 16385;
    std::vector<V3F_C4B_T2F_Quad> quads(kCount, makeVertexQuad(0, 0, 1, 1, Color4B::RED));
    for (auto& quad : quads) queueQuad(&quad, white);
    // The last quad is replaced after its command was queued. The green pixel expected below shows
    // that vertices are read through the pointer during render(), not when the command is
    // initialised or added.
    quads.back() = makeVertexQuad(100, 100, 200, 200, Color4B::GREEN);
    renderer->clearDrawStats();
    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 16384 * 6}), 1);
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 6}), 1);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    // The full batch is handed over before the rest is filled; a frame within one batch is not.
    EXPECT_EQ(gl.trace({"glDrawElements", "glFlush"}),
              (std::vector<std::string>{"glDrawElements(4, 98304, 5123, 0)", "glFlush()",
                                        "glDrawElements(4, 6, 5123, 0)"}));
    EXPECT_EQ(readPixel(150, 150), (Pixel{0, 255, 0, 255}));
}

TEST_F(RendererTest, ACommandLargerThanTheBatchBuffersIsRefusedAndTheRestDraws) {
    // Here the 16385 quads belong to one command, which is not split as separate commands are: it
    // is dropped whole. It would paint the full surface red, so the black pixel at (50, 50) shows
    // that no part of it was drawn.
    std::vector<V3F_C4B_T2F_Quad> tooMany(16385, makeVertexQuad(0, 0, 320, 480, Color4B::RED));
    queueQuad(tooMany.data(), white, 0, nullptr, static_cast<int64_t>(tooMany.size()));
    V3F_C4B_T2F_Quad green = makeVertexQuad(100, 100, 200, 200, Color4B::GREEN);
    queueQuad(&green, white);

    // 65537 vertices is one above the limit while the indices are just three, so it is the vertex
    // count that gets this command refused.
    std::vector<V3F_C4B_T2F> vertices(65537, {fern::Vec3(0, 0, 0), Color4B::BLUE, fern::Tex2F()});
    std::vector<unsigned short> indices(3, 0);
    TrianglesCommand triangles;
    triangles.init(0, white, batchedState(), BlendFunc::BLEND_OFF,
                   {vertices.data(), indices.data(), static_cast<int64_t>(vertices.size()), 3}, Mat4(), 0);
    renderer->addCommand(&triangles);

    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.count("glDrawElements"), 1) << "only the green quad";
    EXPECT_EQ(readPixel(150, 150), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(readPixel(50, 50), (Pixel{0, 0, 0, 255}));
}

TEST_F(RendererTest, SwitchingBetweenQuadsAndTrianglesFlushesTheOtherKind) {
    V3F_C4B_T2F_Quad quads[2] = {makeVertexQuad(0, 0, 10, 10, Color4B::RED),
                                 makeVertexQuad(20, 0, 30, 10, Color4B::RED)};
    V3F_C4B_T2F vertices[3] = {{fern::Vec3(0, 0, 0), Color4B::RED, fern::Tex2F()},
                               {fern::Vec3(10, 0, 0), Color4B::RED, fern::Tex2F()},
                               {fern::Vec3(0, 10, 0), Color4B::RED, fern::Tex2F()}};
    unsigned short indices[3] = {0, 1, 2};
    TrianglesCommand triangles;
    triangles.init(0, white, batchedState(), BlendFunc::BLEND_OFF, {vertices, indices, 3, 3}, Mat4(), 0);

    // All three commands have the same program, texture and blending, so the draws split because
    // of the command type alone: 6, 3 and 6 indices. A triangles command shaped like a quad would
    // not join quad commands either; sharing happens among triangles commands.
    queueQuad(&quads[0], white);
    renderer->addCommand(&triangles);
    queueQuad(&quads[1], white);
    GLRecorder gl;
    renderer->render();
    EXPECT_EQ(gl.trace({"glDrawElements"}).size(), 3u);
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 6}), 2);
    EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 3}), 1);
}

TEST_F(RendererTest, GlobalOrdersSortNegativesAndPositivesAroundZero) {
    std::vector<float> order;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::unique_ptr<CustomCommand>> customs;
    // The orders arrive mixed, and -1 comes before -2, so plain arrival order cannot pass. Not a
    // number compares false with everything, which makes it neither negative nor positive and
    // leaves it with the zeros.
    for (float z : {-1.0f, 0.0f, 1.0f, -2.0f, nan}) {
        customs.push_back(std::make_unique<CustomCommand>());
        customs.back()->init(z);
        // z is copied into the function because the loop variable is gone when render() calls it;
        // `order` lives on and is captured by reference.
        customs.back()->func = [&order, z] { order.push_back(z); };
        renderer->addCommand(customs.back().get());
    }
    renderer->render();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], -2);
    EXPECT_EQ(order[1], -1);
    EXPECT_EQ(order[2], 0);
    // Needs isnan, as not a number is unequal even to itself and an equality check would fail.
    EXPECT_TRUE(std::isnan(order[3])) << "not a number joins the zero group, after the 0 it followed";
    EXPECT_EQ(order[4], 1);
}

TEST_F(RendererTest, AQueueLeavesCullingAndDepthAsItFoundThem) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    V3F_C4B_T2F_Quad quad = makeVertexQuad(0, 0, 10, 10, Color4B::RED);
    queueQuad(&quad, white);
    renderer->render();
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);
    // The renderer's own record of the defaults is checked along with GL. If the two disagreed, a
    // later state block could skip a change that GL still needed.
    fern::RenderState::StateBlock* defaults = fern::RenderState::StateBlock::_defaultState;
    EXPECT_TRUE(defaults->isCullFace());
    EXPECT_TRUE(defaults->isDepthTest());
    EXPECT_TRUE(defaults->isDepthWrite());
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

TEST_F(RendererTest, GroupCommandsDrawTheirQueueInTheirPlace) {
    std::vector<int> order;
    fern::GroupCommand group;
    group.init(0);
    CustomCommand before, inside, after;
    // `tag = tag` makes a fresh copy for the lambda, as C++17 does not let a lambda capture a
    // structured binding directly.
    for (auto [command, tag] : {std::pair{&before, 1}, std::pair{&inside, 2}, std::pair{&after, 3}}) {
        command->init(0);
        command->func = [&order, tag = tag] { order.push_back(tag); };
    }
    renderer->addCommand(&before);
    renderer->addCommand(&group);
    // From here to popGroup, added commands go into the group's own queue. The group command was
    // added to the main queue first, and that position, not the time of the push, decides when its
    // contents are drawn.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&inside);
    renderer->popGroup();
    renderer->addCommand(&after);
    renderer->render();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RendererTest, OnlyTheDefaultCameraCullsAndItKeepsHalfANodeOfMargin) {
    fern::Director* director = fern::Director::getInstance();
    fern::Scene* scene = fern::Scene::create();
    director->runWithScene(scene);
    // The scene becomes the running one during a turn of the main loop, so one turn is needed
    // before its default camera can be used.
    director->mainLoop();
    ASSERT_EQ(director->getRunningScene(), scene);
    auto shiftedBy = [](float x) {
        Mat4 transform;
        transform.translate(x, 0, 0);
        return transform;
    };
    const fern::Size size(100, 100);
    EXPECT_TRUE(renderer->checkVisibility(shiftedBy(0), size)) << "no camera visiting";

    fern::Camera::_visitingCamera = scene->getDefaultCamera();
    // The test compares the node's centre with the 320-point wide view enlarged by half the node's
    // size, here 50 points a side. At 310 the centre is 360, inside the limit of 370. At 320 it is
    // exactly 370, and the edge counts as visible. At 330 it is 380 and the node is culled.
    EXPECT_TRUE(renderer->checkVisibility(shiftedBy(310), size))
        << "centre 40 points out, within half the width";
    EXPECT_TRUE(renderer->checkVisibility(shiftedBy(320), size)) << "on the enlarged edge";
    EXPECT_FALSE(renderer->checkVisibility(shiftedBy(330), size));
    // The left side works alike: the centre is at -110, well past the limit of -50.
    EXPECT_FALSE(renderer->checkVisibility(shiftedBy(-160), size));

    fern::Camera* other = fern::Camera::create();
    fern::Camera::_visitingCamera = other;
    EXPECT_TRUE(renderer->checkVisibility(shiftedBy(1000), size)) << "other cameras never cull";
    // The visiting camera is a static pointer, so it is cleared by hand; left set, it would affect
    // culling and 3D depth in later tests.
    fern::Camera::_visitingCamera = nullptr;
}

// A design resolution that fills the screen shows only part of the design: culling tests against that
// part, wherever it starts.
TEST_F(RendererTest, CullingTestsAgainstTheVisibleRectangleWhereverItStarts) {
    struct Case {
        fern::Size design;
        fern::Vec2 visibleOrigin;
        // Bottom-left corners of a 20 x 20 node, and whether it may show.
        std::vector<std::pair<fern::Vec2, bool>> nodes;
    };
    // With nodes of 20 points the margin is 10. In the first case centres may lie between 43.3 and
    // 276.7, so corners 40 and 250 (centres 50 and 260) show, while 20 and 270 (centres 30 and
    // 280) do not. In the second case the range for y is 40 to 360, which accepts centres 45 and
    // 355 and rejects 35 and 365.
    const Case cases[] = {
        // Shown 213 x 320 from x = 53: the sides are cut off.
        {{320, 320},
         {160.0f / 3, 0},
         {{{20, 150}, false}, {{40, 150}, true}, {{250, 150}, true}, {{270, 150}, false}}},
        // Shown 200 x 300 from y = 50: the top and bottom are cut off.
        {{200, 400}, {0, 50}, {{{90, 25}, false}, {{90, 35}, true}, {{90, 345}, true}, {{90, 355}, false}}},
    };
    fern::Director* director = fern::Director::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "design " << c.design.width << " x " << c.design.height);
        // NO_BORDER scales by the larger of the two ratios and cuts off the rest. A 320 x 320
        // design on a 320 x 480 surface is scaled by 1.5, so 320 / 1.5 = 213.3 points stay visible
        // across, starting at (320 - 213.3) / 2 = 53.3.
        glView().setDesignResolutionSize(c.design.width, c.design.height, fern::ResolutionPolicy::NO_BORDER);
        // Compared with a tolerance because 160 / 3 has no exact float value.
        ASSERT_NEAR(director->getVisibleOrigin().x, c.visibleOrigin.x, 1e-3);
        ASSERT_NEAR(director->getVisibleOrigin().y, c.visibleOrigin.y, 1e-3);
        fern::Scene* scene = fern::Scene::create();
        director->replaceScene(scene);
        director->mainLoop();
        ASSERT_EQ(director->getRunningScene(), scene);
        fern::Camera::_visitingCamera = scene->getDefaultCamera();
        for (const auto& [corner, visible] : c.nodes) {
            Mat4 transform;
            transform.translate(corner.x, corner.y, 0);
            EXPECT_EQ(renderer->checkVisibility(transform, fern::Size(20, 20)), visible)
                << "node at " << corner.x << ", " << corner.y;
        }
        fern::Camera::_visitingCamera = nullptr;
    }
}

// A custom command between two runs of one material may bind another texture: the run after it binds its
// own again, whether the runs are quads or triangles.
TEST_F(RendererTest, TheRunAfterACustomCommandBindsItsOwnTextureAgain) {
    const GLuint blue = fern_test::makeSolidTexture(0, 0, 255, 255);
    V3F_C4B_T2F_Quad left = makeVertexQuad(10, 10, 40, 40, Color4B::WHITE);
    V3F_C4B_T2F_Quad right = makeVertexQuad(60, 10, 90, 40, Color4B::WHITE);
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    CustomCommand custom;
    custom.init(0);
    // Binds through the state cache, so the cache knows about the change. The following run has
    // the same material id as the one before, and relying on that id alone would leave blue bound
    // and turn the right quad blue.
    custom.func = [blue] { fern::GL::bindTexture2D(blue); };
    for (const bool triangles : {false, true}) {
        SCOPED_TRACE(triangles ? "triangles" : "quads");
        // Without this the triangles pass could pass on white pixels left by the quads pass.
        clearSurface();
        TrianglesCommand shapes[2];
        // Prepared in both passes but queued just in the triangles pass. The array lives inside
        // the loop body, and render() is called before it ends.
        shapes[0].init(0, white, batchedState(), BlendFunc::BLEND_OFF, {&left.tl, indices, 4, 6}, Mat4(), 0);
        shapes[1].init(0, white, batchedState(), BlendFunc::BLEND_OFF, {&right.tl, indices, 4, 6}, Mat4(), 0);
        if (triangles) {
            renderer->addCommand(&shapes[0]);
        } else {
            queueQuad(&left, white);
        }
        renderer->addCommand(&custom);
        if (triangles) {
            renderer->addCommand(&shapes[1]);
        } else {
            queueQuad(&right, white);
        }
        renderer->render();
        EXPECT_EQ(readPixel(25, 25), (Pixel{255, 255, 255, 255}));
        EXPECT_EQ(readPixel(75, 25), (Pixel{255, 255, 255, 255}));
    }
}

// 3D commands of global order 0 draw after the negative orders and before the 2D commands of order 0: the
// opaque ones first, then the transparent ones.
TEST_F(RendererTest, ThreeDCommandsOfOrderZeroDrawBetweenTheNegativeAndThe2DGroups) {
    const struct {
        const char* name;
        float globalOrder;
        bool is3D;
        bool transparent;
    } commandsByArrival[] = {
        {"2D at 0", 0, false, false},  {"transparent 3D", 0, true, true}, {"at 1", 1, false, false},
        {"opaque 3D", 0, true, false}, {"at -1", -1, false, false},
    };
    std::vector<std::string> drawn;
    std::vector<std::unique_ptr<CustomCommand>> customs;
    for (const auto& entry : commandsByArrival) {
        customs.push_back(std::make_unique<CustomCommand>());
        CustomCommand& command = *customs.back();
        // Both flags are set before init, whose one-argument form keeps them. Arrival order is
        // scrambled, with transparent ahead of opaque, so the expected list can only come from the
        // renderer's grouping.
        command.set3D(entry.is3D);
        command.setTransparent(entry.transparent);
        command.init(entry.globalOrder);
        command.func = [&drawn, name = entry.name] { drawn.emplace_back(name); };
        renderer->addCommand(&command);
    }
    renderer->render();
    EXPECT_EQ(drawn, (std::vector<std::string>{"at -1", "opaque 3D", "transparent 3D", "2D at 0", "at 1"}));
}

// Each group draws with the switches of its kind: 2D without depth and with blending, opaque 3D writing
// depth without blending, transparent 3D testing depth without writing it, blended.
TEST_F(RendererTest, EachGroupDrawsWithItsOwnDepthMaskAndBlending) {
    // The four switches as GL reports them at the moment a command runs. They have to be read
    // inside the command, since render() may change them again before the next group and after the
    // last.
    struct Switches {
        bool depthTest, depthWrite, blend, cullFace;
        bool operator==(const Switches& other) const {
            return depthTest == other.depthTest && depthWrite == other.depthWrite && blend == other.blend &&
                   cullFace == other.cullFace;
        }
    };
    const struct {
        const char* name;
        float globalOrder;
        bool is3D;
        bool transparent;
        Switches expected;
    } cases[] = {
        {"at -1", -1, false, false, {false, false, true, false}},
        {"opaque 3D", 0, true, false, {true, true, false, true}},
        {"transparent 3D", 0, true, true, {true, false, true, true}},
        {"2D at 0", 0, false, false, {false, false, true, false}},
        {"at 1", 1, false, false, {false, false, true, false}},
    };
    // Sized in full before the loop, because each command's function holds a reference to its own
    // element; growing the vector later would leave those references dangling.
    std::vector<Switches> seen(std::size(cases));
    std::vector<std::unique_ptr<CustomCommand>> customs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        customs.push_back(std::make_unique<CustomCommand>());
        CustomCommand& command = *customs.back();
        command.set3D(cases[i].is3D);
        command.setTransparent(cases[i].transparent);
        command.init(cases[i].globalOrder);
        command.func = [&switches = seen[i]] {
            // The depth mask is a value and not a capability, so it is read with glGetBooleanv,
            // while the other three come from glIsEnabled.
            GLboolean depthWrite = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
            switches = {glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthWrite == GL_TRUE,
                        glIsEnabled(GL_BLEND) == GL_TRUE, glIsEnabled(GL_CULL_FACE) == GL_TRUE};
        };
        renderer->addCommand(&command);
    }
    renderer->render();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Switches& got = seen[i];
        // Compared as a boolean with the switches spelled out in the message, so a failure names
        // the group and shows which switch differs.
        EXPECT_TRUE(got == cases[i].expected)
            << cases[i].name << ": depth test " << got.depthTest << ", depth write " << got.depthWrite
            << ", blend " << got.blend << ", cull " << got.cullFace;
    }
}

// A group takes its place by its global order, as any command does: before the commands of order 0, among
// them where it arrived, or after them.
TEST_F(RendererTest, AGroupDrawsWhereItsGlobalOrderPutsIt) {
    const struct {
        float groupOrder;
        std::vector<std::string> expected;
    } cases[] = {
        {-1, {"in the group", "first", "last"}},
        {0, {"first", "in the group", "last"}},
        {1, {"first", "last", "in the group"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> drawn;
        fern::GroupCommand group;
        group.init(c.groupOrder);
        CustomCommand first, inside, last;
        for (auto [command, name] :
             {std::pair{&first, "first"}, std::pair{&inside, "in the group"}, std::pair{&last, "last"}}) {
            command->init(0);
            command->func = [&drawn, name = name] { drawn.emplace_back(name); };
        }
        renderer->addCommand(&first);
        renderer->addCommand(&group);
        renderer->pushGroup(group.getRenderQueueID());
        renderer->addCommand(&inside);
        renderer->popGroup();
        renderer->addCommand(&last);
        renderer->render();
        EXPECT_EQ(drawn, c.expected) << "a group of order " << c.groupOrder;
    }
}

TEST_F(RendererTest, A3DCommandTakesItsDepthFromTheVisitingCamera) {
    fern::Camera* camera = fern::Camera::create();
    // The camera is at z = 100 and the command at z = -50, so the depth is 150. It is measured
    // along the view axis: the offsets of 10 and 20 do not count, as the straight distance would
    // be about 151.7.
    camera->setPosition3D(fern::Vec3(0, 0, 100));
    Mat4 modelView;
    modelView.translate(10, 20, -50);
    CustomCommand command;

    fern::Camera::_visitingCamera = camera;
    command.init(0, modelView, fern::RenderCommand::FLAG_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 150);
    EXPECT_EQ(command.getDepth(), camera->getDepthInView(modelView));

    // With no camera to measure from, a 3D init leaves the depth of 150 in place even though the
    // model-view changed. The 2D init after it sets the depth to 0 without needing a camera.
    fern::Camera::_visitingCamera = nullptr;
    command.init(0, Mat4(), fern::RenderCommand::FLAG_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 150) << "without a camera the depth stays";
    command.init(0, modelView, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0);
}

// Meshes and primitives draw from GL buffers through their own program state, in both vertex paths.
template <class Fixture>
class MeshCommandTest : public RendererTestBase<Fixture> {
protected:
    using Vertex = fern_test::SquareBuffers::Vertex;

    void drawMeshesAndAPrimitive() {
        // Declared first and so destroyed last, after the commands and the state made below it.
        // Objects left to the pool therefore outlive the commands that refer to them.
        fern::AutoreleasePool pool("mesh commands");
        const fern_test::SquareBuffers square = fern_test::makeSquareBuffers(0, 0, 100, Color4B::BLUE);
        fern::VertexBuffer* vertexBuffer = square.vertices;
        fern::IndexBuffer* indexBuffer = square.indices;

        auto state = fern_test::makeOwned<GLProgramState>();
        state->init(fern::GLProgramCache::getInstance()->getGLProgram(Name::POSITION_COLOR));
        // Each vertex is three floats followed by four colour bytes. The position starts at 0 and
        // the colour at 3 x 4 = 12, and the stride is the whole vertex. With a buffer bound, the
        // last argument is an offset into it, not an address.
        state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                      reinterpret_cast<const void*>(12));
        fern::RenderState::StateBlock* block = fern::RenderState::StateBlock::create();
        block->setDepthTest(false);

        fern::MeshCommand first, second;
        Mat4 moved;
        moved.translate(150, 0, 0);
        first.init(0, this->white, state.get(), block, vertexBuffer->getBufferName(),
                   indexBuffer->getBufferName(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4(), 0);
        second.init(0, this->white, state.get(), block, vertexBuffer->getBufferName(),
                    indexBuffer->getBufferName(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, moved, 0);
        // The ids match although the second mesh is moved by 150, so the model-view is no part of
        // a mesh's material either.
        EXPECT_EQ(first.getMaterialID(), second.getMaterialID());

        // A primitive over the same vertices, drawn 300 points up.
        fern::VertexData* data = fern::VertexData::create();
        // Describes the same layout as the pointers above, this time for the primitive: the
        // position sets just its size and keeps the other defaults, while the colour gives its
        // type, normalisation and offset 12.
        fern::VertexStreamAttribute position;
        position._size = 3;
        data->setStream(vertexBuffer, position);
        fern::VertexStreamAttribute color;
        color._semantic = 1;
        color._size = 4;
        color._type = GL_UNSIGNED_BYTE;
        color._normalize = true;
        color._offset = 12;
        data->setStream(vertexBuffer, color);
        fern::Primitive* primitive = fern::Primitive::create(data, indexBuffer, GL_TRIANGLES);
        primitive->setCount(6);
        fern::PrimitiveCommand third;
        Mat4 up;
        up.translate(0, 300, 0);
        third.init(0, this->white, state.get(), BlendFunc::BLEND_OFF, primitive, up, 0);

        this->renderer->addCommand(&first);
        this->renderer->addCommand(&second);
        this->renderer->addCommand(&third);
        this->renderer->clearDrawStats();
        GLRecorder gl;
        this->renderer->render();
        // Sharing a material saves set-up between meshes but does not merge them: each mesh and
        // the primitive is a draw of 6 indices, and each counts as a batch.
        EXPECT_EQ(gl.count("glDrawElements", {GL_TRIANGLES, 6}), 3);
        EXPECT_EQ(this->renderer->getDrawnBatches(), 3);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The square covers 0 to 100. The second copy covers x from 150 to 250 and the third y
        // from 300 to 400, so each blue read belongs to one draw, and (125, 50) falls in the gap
        // between the first two.
        EXPECT_EQ(this->readPixel(50, 50), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(this->readPixel(200, 50), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(this->readPixel(50, 350), (Pixel{0, 0, 255, 255}));
        EXPECT_EQ(this->readPixel(125, 50), (Pixel{0, 0, 0, 255}));
        fern::GL::enableVertexAttribs(0);
    }
};

using MeshCommandWithVAO = MeshCommandTest<fern_test::RenderTest>;
using MeshCommandWithoutVAO = MeshCommandTest<fern_test::RenderTestWithoutVAO>;

TEST_F(MeshCommandWithVAO, MeshesOfOneMaterialShareTheirSetUp) {
    drawMeshesAndAPrimitive();
}

TEST_F(MeshCommandWithoutVAO, MeshesOfOneMaterialShareTheirSetUp) {
    drawMeshesAndAPrimitive();
}

TEST(RendererWithoutView, RenderingBeforeTheGLViewDrawsNothingButEmptiesTheQueues) {
    fern::Director::getInstance();
    // A separate renderer on which initGLView is not called, unlike the one in the allocator test.
    // render() must return without running the command and must not be left marked as rendering.
    Renderer renderer;
    CustomCommand command;
    command.init(0);
    int executed = 0;
    command.func = [&] { ++executed; };
    renderer.addCommand(&command);
    renderer.render();
    EXPECT_EQ(executed, 0);
    EXPECT_FALSE(renderer.isRendering());
}

#ifdef __GLIBC__
// The heap is the program's to tune: setting up the batch buffers changes no process-wide allocator option.
TEST_F(RendererTest, SettingUpTheBuffersSetsNoAllocatorOption) {
    const int before = allocatorOptionsSet;
    {
        // The inner block ends before the counter is read, so destroying the renderer is covered
        // as well as setting it up.
        Renderer own;
        own.initGLView();
    }
    EXPECT_EQ(allocatorOptionsSet, before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
#endif

TEST_F(RendererTest, QuadsOfHigherGlobalOrderAreDrawnOnTop) {
    // Confirms that the fixture really gives the path with vertex array objects. Otherwise this
    // test and its twin below could both run the same path and still pass.
    ASSERT_TRUE(fern::Configuration::getInstance()->supportsShareableVAO());
    frontQuadWins();
}

TEST_F(RendererWithoutVAOTest, QuadsOfHigherGlobalOrderAreDrawnOnTop) {
    ASSERT_FALSE(fern::Configuration::getInstance()->supportsShareableVAO());
    frontQuadWins();
}

TEST_F(RendererWithoutVAOTest, TrianglesDrawWithoutVertexArrayObjects) {
    // These corners go bottom left, bottom right, top left, top right, unlike the quads above. The
    // same six indices still fill the square, as vertices 1 and 2 remain opposite corners.
    V3F_C4B_T2F vertices[4] = {{fern::Vec3(100, 100, 0), Color4B::BLUE, fern::Tex2F()},
                               {fern::Vec3(200, 100, 0), Color4B::BLUE, fern::Tex2F()},
                               {fern::Vec3(100, 200, 0), Color4B::BLUE, fern::Tex2F()},
                               {fern::Vec3(200, 200, 0), Color4B::BLUE, fern::Tex2F()}};
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    TrianglesCommand triangles;
    Mat4 moved;
    moved.translate(20, 0, 0);
    triangles.init(0, white, batchedState(), BlendFunc::BLEND_OFF, {vertices, indices, 4, 6}, moved, 0);
    renderer->addCommand(&triangles);
    renderer->render();
    // The shift of 20 moves the square from 100-200 to 120-220 in x. 210 is covered only after the
    // move and 110 only before it, so the two reads together rule out both a missing move and a
    // drawing at both places.
    EXPECT_EQ(readPixel(210, 150), (Pixel{0, 0, 255, 255})) << "moved on the CPU by its model-view";
    EXPECT_EQ(readPixel(110, 150), (Pixel{0, 0, 0, 255}));
}

}  // namespace

TEST_F(RendererTest, SingleQuadsAndOtherShapesShareOneDraw) {
    mixedShapesShareOneDraw();
}

TEST_F(RendererWithoutVAOTest, SingleQuadsAndOtherShapesShareOneDraw) {
    mixedShapesShareOneDraw();
}

TEST_F(RendererTest, FourVerticesWithOtherIndicesAreNotTakenForAQuad) {
    fourVerticesWithOtherIndicesDrawTheirOwnTriangles();
}

TEST_F(RendererWithoutVAOTest, FourVerticesWithOtherIndicesAreNotTakenForAQuad) {
    fourVerticesWithOtherIndicesDrawTheirOwnTriangles();
}
