#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/CameraView.h"
#include "renderer/GLName.h"

namespace fern {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;
class TrianglesCommand;

// The commands of one render queue, in five groups by global order and 3D-ness.
class RenderQueue {
public:
    enum QueueGroup {
        GLOBALZ_NEG = 0,
        OPAQUE_3D = 1,
        TRANSPARENT_3D = 2,
        GLOBALZ_ZERO = 3,
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    void push_back(RenderCommand* command);
    // Negative and positive global orders ascending, transparent 3D by depth descending; the sort is not
    // stable. The zero and opaque groups keep the visiting order.
    void sort();
    void clear();
    size_t size() const;
    const std::vector<RenderCommand*>& getSubQueue(QueueGroup group) const { return _commands[group]; }

    // Remembers and puts back the culling, depth-test and depth-write switches around the queue's drawing.
    void saveRenderState();
    void restoreRenderState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

// Collects the frame's render commands while the scene is visited, then sorts and draws them. Quads and
// triangles are moved into eye space on the CPU, straight into the vertex buffers as they are uploaded, and
// drawn with one call per run of equal material ids; every other command flushes those buffers first.
class Renderer {
public:
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr uint32_t MATERIAL_ID_DO_NOT_BATCH = 0;

    Renderer();
    ~Renderer();

    // Makes the GL buffers; until then rendering only empties the queues.
    void initGLView();

    // Attributes 0 to 2 at the V3F_C4B_T2F layout (stride 24) of the bound vertex buffer.
    static void pointAttributesAtBatchLayout();

    // Into the queue of the current group.
    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueID);
    void popGroup();
    // A new empty queue; its index is its id.
    int createRenderQueue();

    // Sorts every queue and draws queue 0, then empties them all.
    void render();
    void clean();
    // Colour and depth of the bound frame buffer.
    void clear();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Draw calls and drawn indices since the director last cleared them.
    int64_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnBatches(int64_t number) { _drawnBatches += number; }
    int64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnVertices(int64_t number) { _drawnVertices += number; }
    void clearDrawStats() { _drawnBatches = _drawnVertices = 0; }

    // Depth testing for 2D content.
    void setDepthTest(bool enable);
    bool isDepthTest() const { return _isDepthTestFor2D; }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    // The camera whose pass is running, set by the scene graph as the pass starts; cleared between passes.
    void setCameraView(const CameraView& view) { _cameraView = view; }
    void clearCameraView() { _cameraView = CameraView(); }
    const CameraView& getCameraView() const { return _cameraView; }
    // Whether a node of `size` under `transform` can be seen by the camera whose pass is running; only
    // the running scene's default camera culls.
    bool checkVisibility(const Mat4& transform, const Size& size);
    bool isRendering() const { return _isRendering; }

protected:
    // The GL names of one batch buffer pair.
    // Made anew at the next render when the context they were made in is no longer current.
    struct BatchBuffers {
        GLName vao{GLName::Kind::VERTEX_ARRAY};
        GLName vbo[2]{GLName(GLName::Kind::ARRAY_BUFFER), GLName(GLName::Kind::ELEMENT_ARRAY_BUFFER)};
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    void fillVerticesAndIndices(const TrianglesCommand* command);
    void fillQuads(const QuadCommand* command);
    void drawBatchedTriangles();
    void drawBatchedQuads();
    // Uploads the filled vertices (and indices, when given), then draws each run of equal material ids.
    template <class Command>
    void drawBatch(const std::vector<Command*>& commands, const BatchBuffers& buffers, int64_t vertexCount,
                   const GLushort* indices, int64_t indexCount);
    void flush();
    void flush2D();
    void submitFullBatch();
    // Sets blending and the 2D depth switches for the 2D groups.
    void setup2D();
    void endLastBatchedMesh();

    Color4F _clearColor = Color4F::BLACK;
    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _batchedCommands;
    std::vector<QuadCommand*> _batchQuadCommands;

    std::vector<V3F_C4B_T2F> _verts;
    std::vector<GLushort> _indices;
    BatchBuffers _triangleBuffers;
    int64_t _filledVertex = 0;
    int64_t _filledIndex = 0;
    // Every batched triangles command so far is one quad, so the quad indices stand for the triangle ones.
    bool _indicesFollowQuadPattern = true;

    std::vector<V3F_C4B_T2F> _quadVerts;
    std::vector<GLushort> _quadIndices;
    BatchBuffers _quadBuffers;
    int64_t _numberQuads = 0;

    bool _glViewAssigned = false;
    int64_t _drawnBatches = 0;
    int64_t _drawnVertices = 0;
    bool _isRendering = false;
    bool _isDepthTestFor2D = false;
    CameraView _cameraView;

    GroupCommandManager* _groupCommandManager;
};

}  // namespace fern
