/*
 * Prepares a GL surface for rendering tests and supplies things to draw on it: textures, quads in
 * client memory, indexed squares in GL buffers and a node that queues a quad command. SetUp makes
 * one canvas unit one surface pixel, then creates the shared white texture and clears, so
 * whiteTexture() and nodes without a texture depend on it having run. Texture binding, vertex
 * array binding and attribute enabling go through fern::GL rather than raw GL calls.
 */
#include "RenderTestKit.h"

#include <cstddef>

#include "base/Director.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/VertexBuffer.h"
#include "renderer/Renderer.h"

namespace fern_test {

namespace {
// Replaced by each completed RenderTest::SetUp, because a texture name means nothing outside its
// GL context.
GLuint s_whiteTexture = 0;
}  // namespace

GLuint whiteTexture() {
    return s_whiteTexture;
}

void RenderTest::SetUp() {
    GLTestFixture::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the lines below would use a view that may not exist.
    if (HasFatalFailure()) return;
    fern::Director* director = fern::Director::getInstance();
    // The surface has its final size only after layout: the canvas follows it, one point a pixel.
    glView().setFrameSize(static_cast<float>(eaglView().getWidth()),
                          static_cast<float>(eaglView().getHeight()));
    // The design size equals the frame size, so EXACT_FIT scales by 1 both ways.
    glView().setDesignResolutionSize(static_cast<float>(eaglView().getWidth()),
                                     static_cast<float>(eaglView().getHeight()),
                                     fern::ResolutionPolicy::EXACT_FIT);
    glViewport(0, 0, eaglView().getWidth(), eaglView().getHeight());
    director->setProjection(fern::Director::Projection::_2D);
    s_whiteTexture = makeSolidTexture(255, 255, 255, 255);
    clearSurface();
}

void RenderTest::clearSurface() {
    // glClear obeys the write masks, so a test that left colour or depth writes off would
    // otherwise keep its old pixels.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void RenderTestWithoutVAO::SetUp() {
    // Comes before the base SetUp, so that extension checks made during set-up already miss it.
    GLRecorder::hideExtension("vertex_array_object");
    RenderTest::SetUp();
}

void RenderTestWithoutVAO::TearDown() {
    RenderTest::TearDown();
    // Shown again only after the base TearDown, so the extension stays hidden for the whole test
    // and the next one finds it.
    GLRecorder::showAllExtensions();
}

GLuint makeTexture(int width, int height, const std::vector<std::uint8_t>& pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    fern::GL::bindTexture2D(texture);
    // Rows are packed without padding; an alignment of 8 left by other code would misread odd
    // widths.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // There are no mipmaps, and the default minifying filter needs them: the texture would be
    // incomplete and sample as black. Clamping does the same service for sizes that are not powers
    // of two in OpenGL ES 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint makeSolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return makeTexture(1, 1, {r, g, b, a});
}

ClientQuad makeQuad(float x0, float y0, float x1, float y1, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
    // Corners in strip order: bottom left, bottom right, top left, top right. Texture (0, 0) sits
    // at the bottom left, matching pixel rows given bottom up.
    ClientQuad quad = {
        {x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0},
        {0, 0, 1, 0, 0, 1, 1, 1},
        {},
    };
    for (int i = 0; i < 4; ++i) {
        quad.colors[i * 4 + 0] = r;
        quad.colors[i * 4 + 1] = g;
        quad.colors[i * 4 + 2] = b;
        quad.colors[i * 4 + 3] = a;
    }
    return quad;
}

void drawQuad(fern::GLProgramState* state, const ClientQuad& quad, const fern::Mat4& modelView) {
    state->apply(modelView);
    fern::GLProgram* program = state->getGLProgram();
    uint32_t flags = 0;
    auto point = [&](const char* name, GLuint location, GLint size, GLenum type, GLboolean normalized,
                     const void* data) {
        // An attribute the program lacks is neither pointed nor flagged, so its array is not asked
        // for.
        if (!program->findVertexAttrib(name)) return;
        flags |= 1u << location;
        glVertexAttribPointer(location, size, type, normalized, 0, data);
    };
    // With a buffer bound, GL would take the client addresses below as offsets into it, so both
    // bindings are cleared first.
    fern::GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    point("a_position", fern::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, quad.positions);
    point("a_color", fern::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, quad.colors);
    // Programs spell this attribute in two ways; both calls use the same location, and the one
    // whose name is found takes effect.
    point("a_texCoord", fern::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, quad.texCoords);
    point("a_texcoord", fern::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, quad.texCoords);
    fern::GL::enableVertexAttribs(flags);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

std::vector<fern::VertexStreamAttribute> SquareBuffers::streams() {
    fern::VertexStreamAttribute position;
    position._semantic = fern::GLProgram::VERTEX_ATTRIB_POSITION;
    position._size = 3;
    fern::VertexStreamAttribute color;
    color._semantic = fern::GLProgram::VERTEX_ATTRIB_COLOR;
    color._size = 4;
    color._type = GL_UNSIGNED_BYTE;
    color._normalize = true;
    // Byte 12, after the three position floats.
    color._offset = offsetof(Vertex, color);
    return {position, color};
}

SquareBuffers makeSquareBuffers(float x, float y, float size, fern::Color4B color) {
    const SquareBuffers::Vertex vertices[] = {
        {x, y, 0, color}, {x + size, y, 0, color}, {x, y + size, 0, color}, {x + size, y + size, 0, color}};
    // Triangles 0-1-2 and 3-2-1 share the diagonal 1-2 and both wind counterclockwise, so face
    // culling treats them alike.
    const std::uint16_t indices[] = {0, 1, 2, 3, 2, 1};
    SquareBuffers square{fern::VertexBuffer::create(sizeof(SquareBuffers::Vertex), 4),
                         fern::IndexBuffer::create(fern::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6)};
    square.vertices->updateVertices(vertices, 4, 0);
    square.indices->updateIndices(indices, 6, 0);
    return square;
}

QuadNode* QuadNode::create(float x, float y, float width, float height, fern::Color4B color, GLuint texture) {
    auto* node = new QuadNode();
    node->setAnchorPoint(fern::Vec2::ZERO);
    node->setPosition(fern::Vec2(x, y));
    node->setContentSize(fern::Size(width, height));
    node->_texture = texture;
    // Here v is 1 at the bottom and 0 at the top, the reverse of makeQuad, so the first row of
    // texture data shows at the top of the node.
    auto corner = [&](float cx, float cy, float u, float v) {
        return fern::V3F_C4B_T2F{fern::Vec3(cx, cy, 0), color, fern::Tex2F(u, v)};
    };
    node->_quad.bl = corner(0, 0, 0, 1);
    node->_quad.br = corner(width, 0, 1, 1);
    node->_quad.tl = corner(0, height, 0, 0);
    node->_quad.tr = corner(width, height, 1, 0);
    node->setGLProgramState(fern::GLProgramState::getOrCreateWithGLProgramName(
        fern::GLProgram::ShaderName::POSITION_TEXTURE_COLOR_NO_MVP));
    // The caller has to retain the node or add it to a parent to keep it beyond the autorelease
    // pool.
    node->autorelease();
    return node;
}

void QuadNode::draw(fern::Renderer* renderer, const fern::Mat4& transform, uint32_t flags) {
    // Filled anew on each draw, so changes of texture, blending, order or transform take effect.
    // The command and quad are members, so the pointers passed on stay valid after draw returns,
    // as long as the node lives.
    _command.init(_globalZOrder, _texture ? _texture : whiteTexture(), getGLProgramState(), _blend, &_quad, 1,
                  transform, flags);
    renderer->addCommand(&_command);
}

}  // namespace fern_test
