#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "GLRecorder.h"
#include "GLTestFixture.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/QuadCommand.h"
#include "renderer/VertexData.h"
#include "scene/Node.h"

namespace fern {
class GLProgramState;
class IndexBuffer;
class VertexBuffer;
}  // namespace fern

namespace fern_test {

// The offscreen GL view at 320 x 480 points, scale 1, with the director in 2D projection. The director is
// purged at the end, taking what belongs to the context with it.
class RenderTest : public GLTestFixture {
protected:
    RenderTest() : GLTestFixture({320, 480}, 1) {}
    // Another surface size, still one point a pixel.
    explicit RenderTest(host::Size points) : GLTestFixture(points, 1) {}
    // A surface of `points` at `scale` pixels a point; the canvas is its pixels, as a phone's is.
    RenderTest(host::Size points, double scale) : GLTestFixture(points, scale) {}
    void SetUp() override;

    // Opaque black colour, depth 1 and stencil 0 everywhere.
    void clearSurface();
};

// The same with the vertex-array-object extension hidden from the engine.
class RenderTestWithoutVAO : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A texture made with raw GL from `pixels` (RGBA, rows bottom up), nearest filtering.
GLuint makeTexture(int width, int height, const std::vector<std::uint8_t>& pixels);
// One colour in every texel.
GLuint makeSolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// A quad covering [x0, x1] x [y0, y1] in points, with the whole texture, one colour and depth 0.
struct ClientQuad {
    float positions[4 * 3];
    float texCoords[4 * 2];
    std::uint8_t colors[4 * 4];
};
ClientQuad makeQuad(float x0, float y0, float x1, float y1, std::uint8_t r = 255, std::uint8_t g = 255,
                    std::uint8_t b = 255, std::uint8_t a = 255);

// Draws the quad from client memory through `state` with model-view `modelView`: applies the state, points
// attributes 0 to 2 at the quad (those the program has) and draws two triangles.
void drawQuad(fern::GLProgramState* state, const ClientQuad& quad,
              const fern::Mat4& modelView = fern::Mat4());

// A node that draws its content rectangle as one quad command in one colour (over a white texture) with
// the batched program, or with the texture it is given.
class QuadNode : public fern::Node {
public:
    // Autoreleased, size `width` x `height` at (x, y), anchor at the bottom left.
    static QuadNode* create(float x, float y, float width, float height, fern::Color4B color,
                            GLuint texture = 0);

    void draw(fern::Renderer* renderer, const fern::Mat4& transform, uint32_t flags) override;
    using fern::Node::draw;

    void setTexture(GLuint texture) { _texture = texture; }
    void setBlendFunc(const fern::BlendFunc& blend) { _blend = blend; }
    fern::QuadCommand& command() { return _command; }

private:
    fern::V3F_C4B_T2F_Quad _quad = {};
    fern::QuadCommand _command;
    GLuint _texture = 0;
    fern::BlendFunc _blend = fern::BlendFunc::BLEND_OFF;
};

// A square of `size` points at (x, y) in GL buffers: four vertices of a position (3 floats) and a colour (4
// bytes at byte 12), and the six 16-bit indices of its two triangles. Both buffers are autoreleased.
struct SquareBuffers {
    struct Vertex {
        float x, y, z;
        fern::Color4B color;
    };
    // The streams a vertex holds: its position, then its colour.
    static std::vector<fern::VertexStreamAttribute> streams();
    fern::VertexBuffer* vertices;
    fern::IndexBuffer* indices;
};
SquareBuffers makeSquareBuffers(float x, float y, float size, fern::Color4B color);

// One white texel, made once per GL context by the render fixtures.
GLuint whiteTexture();

}  // namespace fern_test
