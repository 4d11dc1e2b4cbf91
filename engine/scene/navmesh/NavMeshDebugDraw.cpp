/*
 * Collects debug primitives on the CPU and draws them with OpenGL ES once the renderer reaches the
 * queued command. begin, vertex and end append one range to a shared vertex list; draw queues a
 * command whose callback, drawImplement, uploads that list when it has changed and issues one draw
 * call per range. Since the callback reads the members, this object must stay alive and its lists
 * unchanged until the command has run.
 */
#include "scene/navmesh/NavMeshDebugDraw.h"

#include <cstddef>

#include "base/Director.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace fern {

namespace {

GLenum glPrimitiveType(duDebugDrawPrimitives prim) {
    switch (prim) {
        case DU_DRAW_POINTS:
            return GL_POINTS;
        case DU_DRAW_LINES:
            return GL_LINES;
        case DU_DRAW_TRIS:
            return GL_TRIANGLES;
        default:
            // GL ES has no quads.
            return GL_POINTS;
    }
}

// Commands with this flag join the 3D groups of the render queue.
constexpr uint32_t kRenderAs3D = 8;

}  // namespace

// drawImplement uses this size as the stride: 12 bytes of position and 16 of colour, with no
// padding.
static_assert(sizeof(NavMeshDebugDraw::V3F_C4F) == 28, "a vertex is 7 floats");

NavMeshDebugDraw::NavMeshDebugDraw() = default;

NavMeshDebugDraw::~NavMeshDebugDraw() {
    // Both stay null if nothing was ever drawn.
    if (_program) _program->release();
    if (_stateBlock) _stateBlock->release();
}

void NavMeshDebugDraw::depthMask(bool state) {
    _currentDepthMask = state;
}

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size) {
    if (_primitiveOpen) return;
    _currentPrimitive.type = glPrimitiveType(prim);
    // Copied now, so a later depthMask call does not affect this primitive.
    _currentPrimitive.depthMask = _currentDepthMask;
    _currentPrimitive.start = static_cast<uint16_t>(_vertices.size());
    _currentPrimitive.end = _currentPrimitive.start;
    _currentPrimitive.size = size;
    _primitiveOpen = true;
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color) {
    if (!_primitiveOpen) return;
    V3F_C4F vertex;
    vertex.position = Vec3(x, y, z);
    // Red sits in the lowest byte, alpha in the highest: 0x8000FFFF becomes 1, 1, 0 and about 0.5.
    for (int i = 0; i < 4; ++i) vertex.color[i] = ((color >> (8 * i)) & 0xFF) / 255.0f;
    _vertices.push_back(vertex);
    _dirtyBuffer = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color) {
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float* uv) {
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(const float x, const float y, const float z, unsigned int color, const float u,
                              const float v) {
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::end() {
    if (!_primitiveOpen) return;
    // The range is half open: two vertices added after six give start 6 and end 8.
    _currentPrimitive.end = static_cast<uint16_t>(_vertices.size());
    _primitives.push_back(_currentPrimitive);
    _primitiveOpen = false;
}

void NavMeshDebugDraw::clear() {
    // The buffer need not be marked dirty: with no primitives nothing is drawn from it, and the
    // next vertex marks it.
    _vertices.clear();
    _primitives.clear();
}

void NavMeshDebugDraw::draw(Renderer* renderer) {
    _customCmd.init(0, Mat4::IDENTITY, kRenderAs3D);
    _customCmd.func = [this] { drawImplement(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_customCmd);
}

void NavMeshDebugDraw::initGLObjects() {
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_COLOR);
    if (_program) _program->retain();
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        _stateBlock->retain();
        _stateBlock->setDepthTest(true);
        _stateBlock->setBlend(true);
        _stateBlock->setBlendSrc(GL_SRC_ALPHA);
        _stateBlock->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
    }
    _vbo.make();
}

void NavMeshDebugDraw::drawImplement(const Mat4& transform, uint32_t flags) {
    // Done here and not in the constructor because making GL objects needs a current context.
    if (!_program) initGLObjects();
    if (!_program || !_stateBlock) return;
    _program->use();
    _program->setUniformsForBuiltins(transform);

    BufferDraw draw;
    const bool bound = draw.bind(_vbo);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // An attribute pointer refers to the buffer bound at this moment, so the bind comes first.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F),
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4F, position)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, sizeof(V3F_C4F),
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4F, color)));
    // A failed bind leaves the flag set, so the upload is tried again on a later draw.
    if (_dirtyBuffer && bound) {
        glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4F) * _vertices.size(), _vertices.data(), GL_STATIC_DRAW);
        _dirtyBuffer = false;
    }

    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Primitive& primitive : _primitives) {
        // One state block serves all primitives, so each sets its own depth write before the block
        // is bound.
        _stateBlock->setDepthWrite(primitive.depthMask);
        if (primitive.type == GL_LINES) glLineWidth(primitive.size);
        _stateBlock->bind();
        const GLsizei count = primitive.end - primitive.start;
        // A refused draw is left out of the renderer's statistics.
        if (!draw.drawArrays(primitive.type, primitive.start, count)) continue;
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace fern
