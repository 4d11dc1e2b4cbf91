/*
 * Turns the debug lines that Bullet emits into one batch of coloured GL lines. drawLine appends
 * vertices to a growing array in main memory, and draw hands the renderer a command that later
 * calls drawImplementation, which uploads the array if it changed and draws it. GL objects are
 * made on that first draw, not in the constructor. For each frame the order is clear, let Bullet
 * emit its lines, then draw.
 */
#include "scene/physics3d/Physics3DDebugDrawer.h"

#include <cstddef>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace fern {

namespace {

// Counted in vertices, so 256 lines fit before the array first grows.
constexpr int kInitialCapacity = 512;

// The offsets are relative to the buffer bound to GL_ARRAY_BUFFER at the time of the call, so the
// vertex buffer must be bound first.
void pointAttributesAtVertices() {
    constexpr GLsizei stride = sizeof(Physics3DDebugDrawer::V3F_V4F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(Physics3DDebugDrawer::V3F_V4F, vertex)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(Physics3DDebugDrawer::V3F_V4F, color)));
}

}  // namespace

// The stride and the colour offset of 12 rely on there being no padding: 3 + 4 floats of 4 bytes
// each.
static_assert(sizeof(Physics3DDebugDrawer::V3F_V4F) == 28, "a vertex is 7 floats");

Physics3DDebugDrawer::Physics3DDebugDrawer() {
    ensureCapacity(kInitialCapacity);
}

Physics3DDebugDrawer::~Physics3DDebugDrawer() {
    if (_program) _program->release();
}

// Doubles the capacity until count fits, so a long run of added lines causes few reallocations:
// from 512, a request for 513 gives 1024. It never shrinks.
void Physics3DDebugDrawer::ensureCapacity(int count) {
    if (count <= _bufferCapacity) return;
    int capacity = _bufferCapacity ? _bufferCapacity : kInitialCapacity;
    while (capacity < count) capacity *= 2;
    _buffer.resize(capacity);
    _bufferCapacity = capacity;
}

void Physics3DDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
    // Room for both ends is made up front, so the references taken in the loop stay valid.
    ensureCapacity(_bufferCount + 2);
    const btVector3* ends[] = {&from, &to};
    for (const btVector3* end : ends) {
        V3F_V4F& vertex = _buffer[_bufferCount++];
        vertex.vertex = Vec3(end->x(), end->y(), end->z());
        vertex.color[0] = color.x();
        vertex.color[1] = color.y();
        vertex.color[2] = color.z();
        vertex.color[3] = 1;
    }
    _dirty = true;
}

void Physics3DDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                            btScalar distance, int lifeTime, const btVector3& color) {
    // The distance scales the normal and may be negative: Bullet reports penetration that way, and
    // the line then runs against the normal.
    drawLine(pointOnB, pointOnB + normalOnB * distance, color);
}

void Physics3DDebugDrawer::reportErrorWarning(const char* warningString) {
    log("Physics3DDebugDrawer: %s", warningString);
}

void Physics3DDebugDrawer::clear() {
    // The storage and its capacity are kept for the next batch; only the count of used vertices
    // returns to zero.
    _bufferCount = 0;
}

void Physics3DDebugDrawer::draw(Renderer* renderer) {
    _customCommand.init(0, Mat4::IDENTITY, 0);
    // The function captures a bare this, so the drawer must still exist when the renderer runs the
    // command.
    _customCommand.func = [this] { drawImplementation(Mat4::IDENTITY, 0); };
    renderer->addCommand(&_customCommand);
}

void Physics3DDebugDrawer::initGLObjects() {
    _program = GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_COLOR);
    if (_program) _program->retain();
    _vbo.make();
    if (Configuration::getInstance()->supportsShareableVAO() && _vao.make()) {
        _vao.bind();
        _vbo.bind();
        // Recorded in the array object, so switched directly rather than through the cache.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        pointAttributesAtVertices();
        // The array object is unbound before anything else can record into it. It has already
        // stored the buffer with each attribute pointer, so unbinding the buffer does not affect
        // it.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void Physics3DDebugDrawer::drawImplementation(const Mat4& transform, uint32_t flags) {
    // A missing program makes the draw return, and the set-up is tried again at the next draw.
    if (!_program) initGLObjects();
    if (!_program) return;
    _program->use();
    _program->setUniformsForBuiltins(transform);

    glEnable(GL_DEPTH_TEST);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The flag is cleared only after a successful bind, so a failed one leaves the upload for a
    // later draw. The whole capacity is sent, though only the first _bufferCount vertices are
    // drawn.
    if (_dirty && _vbo.bind()) {
        glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_V4F) * _bufferCapacity, _buffer.data(), GL_STREAM_DRAW);
        _dirty = false;
    }
    BufferDraw draw;
    // Without a usable array object, the attributes are enabled and pointed at the buffer for
    // every draw.
    if (!draw.bindVertexArrayIfCurrent(_vao)) {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
        draw.bind(_vbo);
        pointAttributesAtVertices();
    }

    if (draw.drawArrays(GL_LINES, 0, _bufferCount)) {
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_bufferCount);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glDisable(GL_DEPTH_TEST);
    // Depth testing was switched directly through GL, so the default state block is told that it
    // is now off.
    if (RenderState::StateBlock::_defaultState) RenderState::StateBlock::_defaultState->setDepthTest(false);
}

}  // namespace fern
