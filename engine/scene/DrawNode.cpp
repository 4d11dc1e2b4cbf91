/*
 * Collects vertices on the CPU in three growable arrays, for triangles, points and lines, and
 * draws each array with one GL call. Adding geometry reserves room, writes vertices, then raises
 * the count and the dirty mark. A visit stores the transform and queues a command for each
 * non-empty batch; when the renderer runs it, the command sets program, uniforms and blending and
 * passes the batch to a shared routine that uploads changed vertices and draws. The end of the
 * code releases a shared shader during the director's reset.
 */
#include "scene/DrawNode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace fern {

namespace {

constexpr GLsizei kStride = sizeof(V2F_C4B_T2F);

// Attributes 0, 1 and 2 at the record's position, colour and texture coordinates in the bound buffer.
void pointAttributesAtVertexLayout() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// Turns the vector a quarter turn counter-clockwise and scales it to length one: (3, 0) becomes
// (0, 1).
Vec2 unitPerpendicular(const Vec2& v) {
    Vec2 perpendicular(-v.y, v.x);
    perpendicular.normalize();
    return perpendicular;
}

}  // namespace

DrawNode::DrawNode() {
    // The functions capture the node and read its stored transform when they run, so the node must
    // outlive its queued commands.
    _triangles.command.func = [this] { onDraw(_drawTransform, _drawFlags); };
    _points.command.func = [this] { onDrawGLPoint(_drawTransform, _drawFlags); };
    _lines.command.func = [this] { onDrawGLLine(_drawTransform, _drawFlags); };
}

DrawNode* DrawNode::create() {
    return createWith(new (std::nothrow) DrawNode(), &DrawNode::init);
}

DrawNode::~DrawNode() {
    for (Batch* batch : {&_triangles, &_points, &_lines}) {
        // The arrays come from realloc, so they go back through free and not delete.
        std::free(batch->buffer);
        batch->buffer = nullptr;
    }
}

bool DrawNode::init() {
    _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::ShaderName::POSITION_LENGTH_TEXTURE_COLOR));

    // Room comes first, because the buffers set up below are sized by each batch's capacity.
    ensureCapacity(512);
    ensureCapacityGLPoint(64);
    ensureCapacityGLLine(256);

    const bool withVAO = Configuration::getInstance()->supportsShareableVAO();
    setupBuffer(_triangles, withVAO);
    setupBuffer(_lines, withVAO);
    setupBuffer(_points, withVAO);
    // Unbound so that later attribute changes are not recorded in the points' array object.
    if (withVAO) GL::bindVAO(0);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _triangles.dirty = _points.dirty = _lines.dirty = true;
    return true;
}

void DrawNode::setupBuffer(Batch& batch, bool withVAO) {
    if (withVAO) {
        batch.vao.make();
        batch.vao.bind();
    }
    // The buffer must be bound before the attribute pointers are set, since each pointer remembers
    // the buffer bound at that moment.
    batch.vbo.make();
    batch.vbo.bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.capacity) * kStride, batch.buffer,
                 GL_STREAM_DRAW);
    // Without array objects there is nowhere to keep the layout, so drawBatch sets the pointers at
    // every draw.
    if (!withVAO) return;
    // Recorded in the array object, so switched directly rather than through the cache.
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    pointAttributesAtVertexLayout();
}

bool DrawNode::ensureCapacity(Batch& batch, int count) {
    if (count < 0) return false;
    // Summed in 64 bits, so a huge request cannot wrap round and seem to fit.
    if (static_cast<int64_t>(batch.count) + count <= batch.capacity) return true;
    // Grows by the larger of the present capacity and the request, so it at least doubles. From
    // 512, a request for 30 that does not fit gives 1024, and one for 2000 gives 2512.
    const int64_t capacity = static_cast<int64_t>(batch.capacity) + std::max(batch.capacity, count);
    // The count must stay an int and the byte size a GL size.
    if (capacity > INT32_MAX) {
        log("DrawNode: no room for %d more vertices beyond %d", count, batch.count);
        return false;
    }
    // Kept apart from the batch until it is known to be good: when realloc fails, the old array is
    // still valid and still owned.
    void* grown = std::realloc(batch.buffer, static_cast<size_t>(capacity) * kStride);
    if (!grown) {
        log("DrawNode: cannot grow to %lld vertices", static_cast<long long>(capacity));
        return false;
    }
    batch.buffer = static_cast<V2F_C4B_T2F*>(grown);
    batch.capacity = static_cast<int32_t>(capacity);
    return true;
}

bool DrawNode::ensureCapacity(int count) {
    return ensureCapacity(_triangles, count);
}

bool DrawNode::ensureCapacityGLPoint(int count) {
    return ensureCapacity(_points, count);
}

bool DrawNode::ensureCapacityGLLine(int count) {
    return ensureCapacity(_lines, count);
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!verts || count < 3) {
        log("DrawNode: a polygon needs three vertices, not %d", count);
        return;
    }
    const bool outline = borderColor.a > 0 && borderWidth > 0;
    // The fan takes count - 2 triangles and the border two for each edge. A bordered square needs
    // 2 + 8 = 10 triangles, or 30 vertices.
    const int64_t triangles = outline ? 3 * int64_t{count} - 2 : int64_t{count} - 2;
    if (3 * triangles > INT32_MAX || !ensureCapacity(static_cast<int>(3 * triangles))) return;

    // Taken only after room is made, because growing may move the array.
    V2F_C4B_T2F* cursor = _triangles.buffer + _triangles.count;
    auto put = [&cursor](const Vec2& position, const Color4B& color, const Vec2& texCoord) {
        *cursor++ = {position, color, Tex2F(texCoord.x, texCoord.y)};
    };

    const Color4B fill(fillColor);
    // Each triangle starts at the first corner: a square gives 0-1-2 and 0-2-3. This fills convex
    // polygons exactly; an outline that bends inwards may be covered outside its edges.
    for (int i = 0; i < count - 2; ++i) {
        put(verts[0], fill, Vec2::ZERO);
        put(verts[i + 1], fill, Vec2::ZERO);
        put(verts[i + 2], fill, Vec2::ZERO);
    }

    if (outline) {
        struct Extrusion {
            Vec2 offset;
            Vec2 normal;
        };
        std::vector<Extrusion> extrusions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Adding count before the remainder keeps the index from going negative: the first
            // corner's predecessor is the last one.
            const Vec2& a = verts[(i - 1 + count) % count];
            const Vec2& b = verts[i];
            const Vec2& c = verts[(i + 1) % count];
            const Vec2 p = unitPerpendicular(b - a);
            const Vec2 q = unitPerpendicular(c - b);
            // The mitre offset of the corner, measuring exactly 1 along the normals of both edges
            // that meet there. On a straight run p equals q and the offset is p; at a right angle
            // it is p + q, about 1.414 long. Sharper corners get longer offsets.
            extrusions[i] = {(p + q) * (1.0f / (p.x * q.x + p.y * q.y + 1.0f)), q};
        }

        const Color4B border(borderColor);
        // One quad for each edge, the last joining back to the first corner. Neighbouring quads
        // use the same offsets at their shared corner, so the band has no gaps. The texture
        // coordinates run from -normal inside to normal outside and pass zero on the outline
        // itself, the value the fill has throughout.
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2& normal = extrusions[i].normal;
            const Vec2 innerI = verts[i] - extrusions[i].offset * borderWidth;
            const Vec2 innerJ = verts[j] - extrusions[j].offset * borderWidth;
            const Vec2 outerI = verts[i] + extrusions[i].offset * borderWidth;
            const Vec2 outerJ = verts[j] + extrusions[j].offset * borderWidth;

            put(innerI, border, -normal);
            put(innerJ, border, -normal);
            put(outerJ, border, normal);

            put(innerI, border, -normal);
            put(outerI, border, normal);
            put(outerJ, border, normal);
        }
    }

    // Raised by exactly the number of vertices reserved above; the two must change together.
    _triangles.count += static_cast<int32_t>(3 * triangles);
    _triangles.dirty = true;
}

void DrawNode::clear() {
    // Only counts drop to zero, so refilling the node reuses the memory it already has.
    _triangles.count = _points.count = _lines.count = 0;
    _triangles.dirty = _points.dirty = _lines.dirty = true;
    _lineWidth = 2;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _drawTransform = transform;
    _drawFlags = flags;
    for (Batch* batch : {&_triangles, &_points, &_lines}) {
        if (batch->count == 0) continue;
        batch->command.init(_globalZOrder, transform, flags);
        renderer->addCommand(&batch->command);
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    // Fills use the node's own program, while points and lines fetch theirs from the cache by
    // name.
    GLProgram* program = getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawBatch(_triangles, GL_TRIANGLES);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_COLOR_TEXASPOINTSIZE);
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawBatch(_points, GL_POINTS);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_LENGTH_TEXTURE_COLOR);
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Read when the command runs, so one width holds for every line in the batch.
    glLineWidth(static_cast<GLfloat>(_lineWidth));
    drawBatch(_lines, GL_LINES);
}

void DrawNode::drawBatch(Batch& batch, GLenum mode) {
    // Objects made in a context that is no longer current are made anew, with the vertices, in this one.
    if (batch.vbo.isStale()) {
        setupBuffer(batch, Configuration::getInstance()->supportsShareableVAO());
        batch.dirty = false;
    }
    // The mark is cleared only if the buffer could be bound; otherwise the upload is tried again
    // at the next draw.
    if (batch.dirty && batch.vbo.bind()) {
        // Sends the full capacity, which also resizes the GL buffer after the array has grown.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.capacity) * kStride, batch.buffer,
                     GL_STREAM_DRAW);
        batch.dirty = false;
    }
    BufferDraw draw;
    const bool withVAO = draw.bindVertexArrayIfCurrent(batch.vao);
    if (!withVAO) {
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        draw.bind(batch.vbo);
        pointAttributesAtVertexLayout();
    }
    const bool drawn = draw.drawArrays(mode, 0, batch.count);
    // Left bound, the buffer would make later client-memory pointers count as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (withVAO) GL::bindVAO(0);
    if (!drawn) return;

    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(batch.count);
}

// ---- DrawPrimitives

namespace DrawPrimitives {

namespace {
GLProgram* s_shader = nullptr;  // retained
bool s_initialized = false;
}  // namespace

void free() {
    if (s_shader) s_shader->release();
    // Nulled so that a second call releases nothing.
    s_shader = nullptr;
    s_initialized = false;
}

namespace {
// Run by the director's reset, at its place in the order.
const ResetStepRegistration s_resetStep(ResetStep::DRAW_PRIMITIVES, &DrawPrimitives::free);
}  // namespace

}  // namespace DrawPrimitives

}  // namespace fern
