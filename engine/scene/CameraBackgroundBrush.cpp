/*
 * Writes one depth value over the whole frame buffer by drawing a quad with the camera-clear
 * program. Creation stores the depth, fetches the program state and lays out the four corners.
 * Each draw then saves the depth switches, forces depth writing on, passes the depth as a uniform,
 * draws the quad from client memory and puts the depth switches back.
 */
#include "scene/CameraBackgroundBrush.h"

#include <new>

#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace fern {

CameraBackgroundBrush* CameraBackgroundBrush::createDepthBrush(float depth) {
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundBrush::~CameraBackgroundBrush() {
    if (_glProgramState) _glProgramState->release();
}

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    return createWith(new (std::nothrow) CameraBackgroundDepthBrush(),
                      [&](CameraBackgroundDepthBrush* brush) {
                          brush->_depth = depth;
                          brush->init();
                          return true;
                      });
}

bool CameraBackgroundDepthBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::CAMERA_CLEAR);
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(program);
    // Balanced by the release in the base destructor.
    if (_glProgramState) _glProgramState->retain();

    // A full-screen quad in clip space.
    _quad.bl.vertices = Vec3(-1, -1, 0);
    _quad.br.vertices = Vec3(1, -1, 0);
    _quad.tl.vertices = Vec3(-1, 1, 0);
    _quad.tr.vertices = Vec3(1, 1, 0);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B(0, 0, 0, 1);
    _quad.bl.texCoords = Tex2F(0, 0);
    _quad.br.texCoords = Tex2F(1, 0);
    _quad.tl.texCoords = Tex2F(0, 1);
    _quad.tr.texCoords = Tex2F(1, 1);
    return true;
}

// Raw GL, outside the state cache and the default render state: the switches are put back as found.
void CameraBackgroundDepthBrush::drawBackground(Camera* camera) {
    // One flag drives all four channels: false leaves colour untouched, true lets the quad's
    // opaque black through.
    const GLboolean colorWrites = _clearColor;
    glColorMask(colorWrites, colorWrites, colorWrites, colorWrites);
    glStencilMask(0);

    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFunc = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

    // GL writes no depth while the depth test is off, so the test is switched on and its function
    // set to pass every fragment.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    // Sent at each draw, so a changed depth shows at the next one without rebuilding the quad.
    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // Corners in the order bottom-left, bottom-right, top-left, top-right.
    static const GLushort indices[] = {0, 1, 2, 3, 2, 1};
    const V3F_C4B_T2F corners[] = {_quad.bl, _quad.br, _quad.tl, _quad.tr};
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    // With an array object or a buffer still bound, the client addresses below would be refused or
    // read as buffer offsets.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          &corners[0].vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          &corners[0].colors);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          &corners[0].texCoords);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);

    if (!depthTest) glDisable(GL_DEPTH_TEST);
    glDepthFunc(depthFunc);
    if (!depthWrite) glDepthMask(GL_FALSE);

    // Twenty one-bits: enough for any stencil buffer this engine makes.
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

}  // namespace fern
