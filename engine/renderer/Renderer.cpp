/*
 * Sorts the frame's commands into queues and draws them, joining neighbouring quads, triangles or
 * meshes into batches. addCommand files a command in the queue on top of the group stack; render
 * sorts the queues, visits queue 0, enters others through group commands, and then empties them
 * all. Quad and triangle commands are only counted at first, and their vertices are read when the
 * batch is drawn, so commands and their data must stay alive and unchanged until then. GL switches
 * set here are mirrored in RenderState's default block, which must exist first, and initGLView
 * must run before anything is drawn.
 */
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "base/Configuration.h"
#include "base/Log.h"
#include "renderer/BatchCommand.h"
#include "renderer/BufferDraw.h"
#include "renderer/CustomCommand.h"
#include "platform/GLExtensionFunctions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/TrianglesCommand.h"

namespace fern {

namespace {

// Each quad takes four vertices of the batch buffer.
constexpr int kMaxQuads = Renderer::VBO_SIZE / 4;
constexpr GLsizei kVertexSize = sizeof(V3F_C4B_T2F);

// Callers dereference the result at once, so RenderState::initialize must have run.
RenderState::StateBlock* defaultState() {
    return RenderState::StateBlock::_defaultState;
}

// Changes GL alone; its callers write the same value to the default block.
void setEnabled(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// The index pattern of one quad drawn as two triangles, as sprites and the quad buffer use it.
constexpr GLushort kQuadPattern[6] = {0, 1, 2, 3, 2, 1};

// Copies `count` vertices, moving each position by `mv` as a point.
void copyTransformed(const V3F_C4B_T2F* source, int64_t count, const Mat4& mv, V3F_C4B_T2F* target) {
    // The matrix is column-major with its translation in m[12] to m[14], and w is taken as 1:
    // under a translation of (10, 20, 0), the point (1, 2, 0) becomes (11, 22, 0). Locals spare
    // reloading the matrix after each float written to the target.
    const float m0 = mv.m[0], m1 = mv.m[1], m2 = mv.m[2], m4 = mv.m[4], m5 = mv.m[5], m6 = mv.m[6];
    const float m8 = mv.m[8], m9 = mv.m[9], m10 = mv.m[10], m12 = mv.m[12], m13 = mv.m[13], m14 = mv.m[14];
    for (int64_t i = 0; i < count; ++i) {
        const V3F_C4B_T2F& s = source[i];
        const float x = s.vertices.x, y = s.vertices.y, z = s.vertices.z;
        V3F_C4B_T2F& t = target[i];
        t.vertices.x = m0 * x + m4 * y + m8 * z + m12;
        t.vertices.y = m1 * x + m5 * y + m9 * z + m13;
        t.vertices.z = m2 * x + m6 * y + m10 * z + m14;
        t.colors = s.colors;
        t.texCoords = s.texCoords;
    }
}

// Commands live inside their nodes, scattered over memory, and a frame walks thousands of them: each walk
// asks for the memory of the commands a few places ahead while it works on the current one.
constexpr size_t kPrefetchDistance = 8;

template <class T>
void prefetchBytes(const T* object, size_t bytes) {
    const char* start = reinterpret_cast<const char*>(object);
    // Steps by 64 bytes, so a request for 128 touches offsets 0 and 64. A prefetch is only a hint
    // and does not fault on a bad address.
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(start + offset);
}

const V3F_C4B_T2F* verticesOf(const TrianglesCommand* command) {
    return command->getVertices();
}

const V3F_C4B_T2F* verticesOf(const QuadCommand* command) {
    // Relies on a quad being laid out as four consecutive vertices without padding, so that quads
    // and triangles share one copying path.
    return reinterpret_cast<const V3F_C4B_T2F*>(command->getQuads());
}

int64_t vertexCountOf(const TrianglesCommand* command) {
    return command->getVertexCount();
}

int64_t vertexCountOf(const QuadCommand* command) {
    return command->getQuadCount() * 4;
}

// Writes the batched commands' vertices, each moved into eye space by its model-view, one after another.
// The command twice the distance ahead is fetched, and the vertices of the one the distance ahead, whose
// pointer is by then at hand.
template <class Command>
void writeVertices(const std::vector<Command*>& commands, V3F_C4B_T2F* target) {
    const size_t count = commands.size();
    for (size_t i = 0; i < count; ++i) {
        // At i = 20 this asks for command 36, while the vertices asked for below belong to command
        // 28, itself requested at i = 12. The bounds tests drop the requests near the end of the
        // list.
        if (i + 2 * kPrefetchDistance < count)
            prefetchBytes(commands[i + 2 * kPrefetchDistance], sizeof(Command));
        if (i + kPrefetchDistance < count) {
            const Command* ahead = commands[i + kPrefetchDistance];
            prefetchBytes(verticesOf(ahead),
                          std::min<int64_t>(vertexCountOf(ahead), 4) * sizeof(V3F_C4B_T2F));
        }
        const Command* command = commands[i];
        const int64_t vertexCount = vertexCountOf(command);
        copyTransformed(verticesOf(command), vertexCount, command->getModelView(), target);
        // The target needs room for the sum of all the commands' vertex counts, which the batch
        // totals supply.
        target += vertexCount;
    }
}

bool isSingleQuad(const TrianglesCommand* command) {
    // The index count is tested first, so the comparison does not read past a shorter index array.
    return command->getVertexCount() == 4 && command->getIndexCount() == 6 &&
           std::memcmp(command->getIndices(), kQuadPattern, sizeof(kQuadPattern)) == 0;
}

int64_t indexCountOf(const QuadCommand* command) {
    return command->getQuadCount() * 6;
}

int64_t indexCountOf(const TrianglesCommand* command) {
    return command->getIndexCount();
}

}  // namespace

// ---- RenderQueue

void RenderQueue::push_back(RenderCommand* command) {
    // A global order other than zero outranks the 3D flag: a 3D command at order 1 goes to the
    // positive group and is drawn with the 2D state. Only at order zero do 3D and transparency
    // choose the group.
    const float z = command->getGlobalOrder();
    if (z < 0) {
        _commands[GLOBALZ_NEG].push_back(command);
    } else if (z > 0) {
        _commands[GLOBALZ_POS].push_back(command);
    } else if (!command->is3D()) {
        _commands[GLOBALZ_ZERO].push_back(command);
    } else if (command->isTransparent()) {
        _commands[TRANSPARENT_3D].push_back(command);
    } else {
        _commands[OPAQUE_3D].push_back(command);
    }
}

void RenderQueue::sort() {
    // Greater depth comes first, so transparent objects blend over those behind them. The opaque
    // and zero-order groups are not sorted and keep the order in which they were added.
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
              [](const RenderCommand* a, const RenderCommand* b) { return a->getDepth() > b->getDepth(); });
    auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear() {
    // Drops the pointers only; the commands belong to their nodes, and the vectors keep their
    // capacity for the next frame.
    for (auto& commands : _commands) commands.clear();
}

size_t RenderQueue::size() const {
    size_t total = 0;
    for (const auto& commands : _commands) total += commands.size();
    return total;
}

void RenderQueue::saveRenderState() {
    // The values are kept in the queue itself, so visiting a different, nested queue does not
    // overwrite them.
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST);
    _isCullEnabled = glIsEnabled(GL_CULL_FACE);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState() {
    setEnabled(GL_CULL_FACE, _isCullEnabled);
    setEnabled(GL_DEPTH_TEST, _isDepthEnabled);
    glDepthMask(_isDepthWrite);
    // The default block must follow the GL calls above, or a later state bind would compare
    // against stale values and skip a switch it needs.
    defaultState()->setCullFace(_isCullEnabled);
    defaultState()->setDepthTest(_isDepthEnabled);
    defaultState()->setDepthWrite(_isDepthWrite);
}

// ---- Renderer

Renderer::Renderer()
    : _renderGroups(1),
      _verts(VBO_SIZE),
      _indices(INDEX_VBO_SIZE),
      _quadVerts(VBO_SIZE),
      _quadIndices(INDEX_VBO_SIZE),
      _groupCommandManager(new GroupCommandManager()) {
    // Queue 0 is the root queue and stays at the bottom of the stack, so addCommand has a target
    // outside any group.
    _commandGroupStack.push_back(0);
    _batchedCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _batchQuadCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
}

Renderer::~Renderer() {
    _renderGroups.clear();
    // Gives up the reference that came with the constructor's new.
    _groupCommandManager->release();
}

// The pointers are byte offsets into whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
// the vertex buffer must be bound first. Colour bytes are normalised, so 255 reaches the shader as
// 1.0.
void Renderer::pointAttributesAtBatchLayout() {
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

void Renderer::initGLView() {
    // Quad 1 gets the indices 4, 5, 6, 7, 6, 5. This table must be complete before setupBuffer
    // uploads it, because quad batches draw from that upload without sending indices again.
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto first = static_cast<GLushort>(q * 4);
        for (int i = 0; i < 6; ++i) _quadIndices[q * 6 + i] = static_cast<GLushort>(first + kQuadPattern[i]);
    }
    setupBuffer();
    _glViewAssigned = true;
}

// Also called by render when the buffers are stale. drawBatch asks the same configuration
// question, so both must take the same path.
void Renderer::setupBuffer() {
    if (Configuration::getInstance()->supportsShareableVAO()) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO() {
    struct Pair {
        BatchBuffers* buffers;
        const V3F_C4B_T2F* vertices;
        const GLushort* indices;
    } pairs[] = {{&_triangleBuffers, _verts.data(), _indices.data()},
                 {&_quadBuffers, _quadVerts.data(), _quadIndices.data()}};
    for (const Pair& pair : pairs) {
        pair.buffers->vao.make();
        pair.buffers->vao.bind();
        pair.buffers->vbo[0].make();
        pair.buffers->vbo[1].make();
        pair.buffers->vbo[0].bind();
        glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, pair.vertices, GL_DYNAMIC_DRAW);
        // Recorded in the array object, so switched directly rather than through the cache.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        pointAttributesAtBatchLayout();
        // Bound while the array object is current, which records the index buffer along with the
        // attribute pointers.
        pair.buffers->vbo[1].bind();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, pair.indices,
                     GL_STATIC_DRAW);
        // The array object is released before the index buffer is unbound; the other way round, it
        // would record index buffer 0 and lose its own.
        GL::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::setupVBO() {
    for (BatchBuffers* buffers : {&_triangleBuffers, &_quadBuffers}) {
        buffers->vbo[0].make();
        buffers->vbo[1].make();
    }
    // Index buffer bindings belong to the current array object, so the default one is made current
    // before any are changed. Attribute pointers are not kept on this path; drawBatch sets them
    // for each batch.
    GL::bindVAO(0);
    _triangleBuffers.vbo[0].bind();
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _verts.data(), GL_DYNAMIC_DRAW);
    _quadBuffers.vbo[0].bind();
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F) * VBO_SIZE, _quadVerts.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _triangleBuffers.vbo[1].bind();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.data(), GL_STATIC_DRAW);
    _quadBuffers.vbo[1].bind();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _quadIndices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::addCommand(RenderCommand* command) {
    // The stack must not be empty, and the queue number on top must be one that exists.
    _renderGroups[_commandGroupStack.back()].push_back(command);
}

// Takes a number from createRenderQueue. Each push needs a matching pop, or later commands land in
// the wrong queue.
void Renderer::pushGroup(int renderQueueID) {
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup() {
    _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    // Growing the vector may move the queues, so references to them do not survive this call,
    // whereas the returned numbers stay valid. The first call returns 1, as queue 0 already
    // exists.
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render() {
    _isRendering = true;
    if (_glViewAssigned) {
        // Buffers made in a context that is no longer current are made anew in this one.
        if (_quadBuffers.vbo[0].isStale()) setupBuffer();
        // Every queue is sorted up front, since group commands reach the others while queue 0 is
        // being visited.
        for (RenderQueue& queue : _renderGroups) queue.sort();
        visitRenderQueue(_renderGroups[0]);
    }
    // Runs even without a view, so commands added before initGLView do not pile up from frame to
    // frame.
    clean();
    _isRendering = false;
}

void Renderer::clean() {
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _batchedCommands.clear();
    _batchQuadCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _indicesFollowQuadPattern = true;
    _numberQuads = 0;
    // Forgetting the last material makes the next frame apply its own, whatever was bound in
    // between.
    _lastMaterialID = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear() {
    // glClear obeys the depth write mask, so with writing off the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    defaultState()->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // With GL_LEQUAL, a later draw at the same depth as an earlier one still shows, which flat
        // 2D content relies on.
        glDepthFunc(GL_LEQUAL);
        defaultState()->setDepthTest(true);
        defaultState()->setDepthFunction(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
        defaultState()->setDepthTest(false);
    }
    // Remembered because setup2D sets the depth switches again before each 2D group.
    _isDepthTestFor2D = enable;
}

void Renderer::setup2D() {
    setEnabled(GL_DEPTH_TEST, _isDepthTestFor2D);
    glDepthMask(_isDepthTestFor2D);
    glEnable(GL_BLEND);
    defaultState()->setDepthTest(_isDepthTestFor2D);
    defaultState()->setDepthWrite(_isDepthTestFor2D);
    defaultState()->setBlend(true);
    // Mirroring a sprite with a negative scale reverses its winding, and culling would then hide
    // it.
    glDisable(GL_CULL_FACE);
    defaultState()->setCullFace(false);
}

// Draws the groups in a fixed order: negative global order, opaque 3D, transparent 3D, zero, then
// positive. 2D content at order zero therefore lands on top of the 3D scene. A group command
// re-enters this method for another queue, and the save and restore around the body give the outer
// queue its depth and culling switches back.
void Renderer::visitRenderQueue(RenderQueue& queue) {
    queue.saveRenderState();
    auto processAll = [this](const std::vector<RenderCommand*>& commands) {
        const size_t count = commands.size();
        for (size_t i = 0; i < count; ++i) {
            // The type, counts and material sit in the command's first two lines.
            if (i + kPrefetchDistance < count) prefetchBytes(commands[i + kPrefetchDistance], 128);
            processRenderCommand(commands[i]);
        }
        // What is still batched must be drawn under this group's switches, before the next group
        // changes them.
        flush();
    };

    const auto& negative = queue.getSubQueue(RenderQueue::GLOBALZ_NEG);
    if (!negative.empty()) {
        setup2D();
        processAll(negative);
    }

    const auto& opaque = queue.getSubQueue(RenderQueue::OPAQUE_3D);
    if (!opaque.empty()) {
        // Opaque objects write depth, so they hide one another in whatever order they are drawn.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        defaultState()->setDepthTest(true);
        defaultState()->setDepthWrite(true);
        defaultState()->setBlend(false);
        defaultState()->setCullFace(true);
        processAll(opaque);
    }

    const auto& transparent = queue.getSubQueue(RenderQueue::TRANSPARENT_3D);
    if (!transparent.empty()) {
        glEnable(GL_DEPTH_TEST);
        // Transparent objects are tested against the opaque depth but write none, so one does not
        // block another drawn after it.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        defaultState()->setDepthTest(true);
        defaultState()->setDepthWrite(false);
        defaultState()->setBlend(true);
        defaultState()->setCullFace(true);
        processAll(transparent);
    }

    for (RenderQueue::QueueGroup group : {RenderQueue::GLOBALZ_ZERO, RenderQueue::GLOBALZ_POS}) {
        const auto& commands = queue.getSubQueue(group);
        if (commands.empty()) continue;
        setup2D();
        processAll(commands);
    }

    queue.restoreRenderState();
}

void Renderer::processRenderCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::QUAD_COMMAND: {
            auto* quads = static_cast<QuadCommand*>(command);
            // The batch buffer holds no more; such a command cannot be drawn.
            if (quads->getQuadCount() > kMaxQuads) {
                log("Renderer: a quad command of %lld quads exceeds the batch buffer of %d; not drawn",
                    static_cast<long long>(quads->getQuadCount()), kMaxQuads);
                return;
            }
            endLastBatchedMesh();
            // Pending triangles were added earlier and must be drawn first to keep the order.
            // Clearing the material ID makes the quads apply their material afresh.
            if (_filledIndex > 0) {
                drawBatchedTriangles();
                _lastMaterialID = 0;
            }
            // A command that skips batching is drawn alone: the pending quads go out first, and
            // the command itself follows right after being filled.
            if (quads->isSkipBatching()) {
                drawBatchedQuads();
            } else if (_numberQuads + quads->getQuadCount() > kMaxQuads) {
                drawBatchedQuads();
                submitFullBatch();
            }
            _batchQuadCommands.push_back(quads);
            fillQuads(quads);
            if (quads->isSkipBatching()) drawBatchedQuads();
            break;
        }
        case RenderCommand::Type::TRIANGLES_COMMAND: {
            auto* triangles = static_cast<TrianglesCommand*>(command);
            if (triangles->getVertexCount() > VBO_SIZE || triangles->getIndexCount() > INDEX_VBO_SIZE) {
                log("Renderer: a triangles command of %lld vertices and %lld indices exceeds the batch "
                    "buffers "
                    "of %d and %d; not drawn",
                    static_cast<long long>(triangles->getVertexCount()),
                    static_cast<long long>(triangles->getIndexCount()), VBO_SIZE, INDEX_VBO_SIZE);
                return;
            }
            endLastBatchedMesh();
            if (_numberQuads > 0) {
                drawBatchedQuads();
                _lastMaterialID = 0;
            }
            if (triangles->isSkipBatching()) {
                drawBatchedTriangles();
            } else if (_filledVertex + triangles->getVertexCount() > VBO_SIZE ||
                       _filledIndex + triangles->getIndexCount() > INDEX_VBO_SIZE) {
                drawBatchedTriangles();
                submitFullBatch();
            }
            _batchedCommands.push_back(triangles);
            fillVerticesAndIndices(triangles);
            if (triangles->isSkipBatching()) drawBatchedTriangles();
            break;
        }
        case RenderCommand::Type::CUSTOM_COMMAND:
            // These commands draw on their own at once, so everything queued before them has to
            // reach the GL first.
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::PRIMITIVE_COMMAND:
            flush();
            static_cast<PrimitiveCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP_COMMAND:
            // Outer commands waiting in a batch come before the group's content, and the nested
            // visit changes the GL switches.
            flush();
            visitRenderQueue(_renderGroups[static_cast<GroupCommand*>(command)->getRenderQueueID()]);
            break;
        case RenderCommand::Type::MESH_COMMAND: {
            // Only the 2D batches are drawn here; a full flush would also end the mesh batch that
            // this command may join.
            flush2D();
            auto* mesh = static_cast<MeshCommand*>(command);
            // A run of meshes with the same material shares one preBatchDraw and one
            // postBatchDraw, with a batchDraw for each mesh. Another material ends the run, and a
            // mesh that skips batching is executed whole and starts none.
            if (!mesh->isSkipBatching() && _lastBatchedMeshCommand &&
                _lastBatchedMeshCommand->getMaterialID() == mesh->getMaterialID()) {
                mesh->batchDraw();
                break;
            }
            endLastBatchedMesh();
            if (mesh->isSkipBatching()) {
                mesh->execute();
            } else {
                mesh->preBatchDraw();
                mesh->batchDraw();
                _lastBatchedMeshCommand = mesh;
            }
            break;
        }
        default:
            break;
    }
}

// A batch that ended because its buffer is full leaves more of the frame to come: handing its draws to the
// GL now lets a driver that draws in threads of its own (as the software one does) fill pixels while the
// next batch is filled, instead of starting on the whole frame at its end.
void Renderer::submitFullBatch() {
    glFlush();
}

void Renderer::endLastBatchedMesh() {
    if (!_lastBatchedMeshCommand) return;
    // Balances the preBatchDraw that opened the run; it must happen before anything else draws
    // with its own state.
    _lastBatchedMeshCommand->postBatchDraw();
    _lastBatchedMeshCommand = nullptr;
}

// Positions are moved into eye space when the batch is drawn, straight into the buffer that is uploaded;
// filling only counts. A run of single quads keeps the shared quad index pattern until another shape
// arrives, and only then are the triangle indices written out.
void Renderer::fillVerticesAndIndices(const TrianglesCommand* command) {
    if (_indicesFollowQuadPattern && !isSingleQuad(command)) {
        // After three single quads, 18 indices and 12 vertices are counted but no indices written.
        // A following triangle 0, 1, 2 first causes those 18 to be copied, then lands at position
        // 18 as 12, 13, 14.
        std::memcpy(_indices.data(), _quadIndices.data(), sizeof(GLushort) * _filledIndex);
        _indicesFollowQuadPattern = false;
    }
    if (!_indicesFollowQuadPattern) {
        const unsigned short* indices = command->getIndices();
        const auto offset = static_cast<GLushort>(_filledVertex);
        GLushort* target = _indices.data() + _filledIndex;
        for (int64_t i = 0; i < command->getIndexCount(); ++i)
            target[i] = static_cast<GLushort>(indices[i] + offset);
    }
    _filledVertex += command->getVertexCount();
    _filledIndex += command->getIndexCount();
}

void Renderer::fillQuads(const QuadCommand* command) {
    // Quads need no index work, since their upload at setup already covers a full buffer.
    _numberQuads += command->getQuadCount();
}

// Uploads one batch and draws it in runs of equal material. The counts must be the totals over the
// commands, in the order in which their vertices are written. Null indices mean that the index
// buffer already holds the right ones.
template <class Command>
void Renderer::drawBatch(const std::vector<Command*>& commands, const BatchBuffers& buffers,
                         int64_t vertexCount, const GLushort* indices, int64_t indexCount) {
    V3F_C4B_T2F* vertices =
        std::is_same<Command, TrianglesCommand>::value ? _verts.data() : _quadVerts.data();
    const bool withVAO = Configuration::getInstance()->supportsShareableVAO();
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F) * vertexCount);
    BufferDraw draw;
    if (withVAO) {
        // Orphan the old storage and write the new through a mapping.
        draw.bind(buffers.vao);
        draw.bind(buffers.vbo[0]);
        // Null data gives the buffer new storage, so writing need not wait for draws that still
        // read the old contents.
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
        const GLExtensionFunctions& ext = GL::extensions();
        // Mapping can fail and return null; the vertices are then built in the client array and
        // copied over.
        if (void* mapped = ext.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
            writeVertices(commands, static_cast<V3F_C4B_T2F*>(mapped));
            ext.unmapBufferOES(GL_ARRAY_BUFFER);
        } else {
            writeVertices(commands, vertices);
            glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        writeVertices(commands, vertices);
        draw.bind(buffers.vbo[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        pointAttributesAtBatchLayout();
    }
    // Follows the array object's binding, so with one in use the index buffer is attached to it
    // and not to the default.
    draw.bind(buffers.vbo[1]);
    if (indices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * indexCount), indices,
                     GL_STATIC_DRAW);
    }

    int64_t start = 0;
    int64_t count = 0;
    // For materials A, A, B with six indices each, the first run covers indices 0 to 11, and the
    // second starts at index 12, byte offset 24.
    auto drawRun = [&] {
        if (draw.drawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                              static_cast<intptr_t>(start * sizeof(GLushort)))) {
            ++_drawnBatches;
            _drawnVertices += count;
        }
        // Moves on even when the draw reports failure, so the next run still starts at its own
        // indices; only the statistics leave the failed one out.
        start += count;
        count = 0;
    };
    for (const Command* command : commands) {
        const uint32_t materialID = command->getMaterialID();
        if (materialID != _lastMaterialID || materialID == MATERIAL_ID_DO_NOT_BATCH) {
            // The run gathered so far belongs to the previous material, so it is drawn before
            // useMaterial replaces it. MATERIAL_ID_DO_NOT_BATCH splits even between two commands
            // that both carry it.
            if (count > 0) drawRun();
            command->useMaterial();
            _lastMaterialID = materialID;
        }
        count += indexCountOf(command);
    }
    // The loop draws only on a change of material, which leaves the last run to be drawn here.
    if (count > 0) drawRun();

    if (withVAO) {
        // Leaving the array object is enough: it keeps its index buffer, and the vertex buffer was
        // unbound after the upload.
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void Renderer::drawBatchedTriangles() {
    if (_filledVertex <= 0 || _filledIndex <= 0 || _batchedCommands.empty()) return;
    drawBatch(_batchedCommands, _triangleBuffers, _filledVertex,
              _indicesFollowQuadPattern ? _quadIndices.data() : _indices.data(), _filledIndex);
    _batchedCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    // An empty batch counts as all quads until fillVerticesAndIndices meets another shape.
    _indicesFollowQuadPattern = true;
}

void Renderer::drawBatchedQuads() {
    if (_numberQuads <= 0 || _batchQuadCommands.empty()) return;
    drawBatch(_batchQuadCommands, _quadBuffers, _numberQuads * 4, nullptr, _numberQuads * 6);
    _batchQuadCommands.clear();
    _numberQuads = 0;
}

void Renderer::flush2D() {
    if (_numberQuads > 0) {
        drawBatchedQuads();
        // What follows a flush may bind other programs or textures, so the next batch must not
        // assume its material is still in place.
        _lastMaterialID = 0;
    }
    if (_filledIndex > 0) {
        drawBatchedTriangles();
        _lastMaterialID = 0;
    }
}

void Renderer::flush() {
    flush2D();
    // Comes after the 2D batches, though adding a quad or triangles command has already ended any
    // mesh run before it.
    endLastBatchedMesh();
}

// Decides by one point: the centre is projected to the window and tested against the visible
// rectangle, widened on each side by half the node's transformed extent. Without culling,
// everything counts as visible.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    if (!_cameraView.culls) return true;

    // Runs for every sprite every frame its transform changes; the matrix and rectangle calls are inline.
    Rect visibleRect = _cameraView.visibleRect;
    const float hSizeX = size.width / 2;
    const float hSizeY = size.height / 2;
    Vec3 center;
    transform.transformVector(hSizeX, hSizeY, 0, 1, &center);
    const Vec2 v2p = CameraView::project(_cameraView.viewProjection, _cameraView.windowSize, center);

    const float* m = transform.m;
    // The half extent is the larger reach of the two diagonals, which covers rotation and negative
    // scales. A 100 by 50 node scaled by 2 gives 50 * 2 = 100 across and 25 * 2 = 50 up.
    const float wshw =
        std::max(std::fabs(hSizeX * m[0] + hSizeY * m[4]), std::fabs(hSizeX * m[0] - hSizeY * m[4]));
    const float wshh =
        std::max(std::fabs(hSizeX * m[1] + hSizeY * m[5]), std::fabs(hSizeX * m[1] - hSizeY * m[5]));
    // Changes a local copy, so the camera's own rectangle is untouched. With a half width of 100,
    // the left edge moves out by 100 and the width grows by 200, which moves the right edge out by
    // 100 as well.
    visibleRect.origin.x -= wshw;
    visibleRect.origin.y -= wshh;
    visibleRect.size.width += wshw * 2;
    visibleRect.size.height += wshh * 2;
    return visibleRect.containsPoint(v2p);
}

}  // namespace fern
