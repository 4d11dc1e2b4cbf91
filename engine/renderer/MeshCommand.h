#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "math/Vec4.h"
#include "renderer/BufferDraw.h"
#include "renderer/GLName.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace fern {

class GLProgramState;
class Material;

// Indexed geometry from GL buffers, drawn either through the passes of a material or with a program
// state, texture and state block. Consecutive meshes of one material id share their set-up.
class MeshCommand : public RenderCommand {
public:
    MeshCommand() { _type = Type::MESH_COMMAND; }

    // Neither the material, the state nor the block is retained. The buffers are given by their GL names
    // and borrowed until the command is drawn; what becomes of other buffers meanwhile has no say in it. A
    // name of another context than the current one, or one whose buffer a VertexBuffer or IndexBuffer
    // deleted before the draw (made again under that name or not), is never bound, and nothing is drawn
    // from it. The passes of a material draw from their attribute bindings, which hold buffers of their
    // own; the command's serve a pass without one. (A buffer its caller deletes with glDeleteBuffers itself
    // is not seen: such a caller keeps it until the frame is drawn.)
    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags);
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
              RenderState::StateBlock* stateBlock, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags);

    void setDisplayColor(const Vec4& color) { _displayColor = color; }
    void setMatrixPalette(const Vec4* matrixPalette) { _matrixPalette = matrixPalette; }
    void setMatrixPaletteSize(int size) { _matrixPaletteSize = size; }

    uint32_t getMaterialID() const { return _materialID; }

    // Drawn alone.
    void execute();
    // Drawn in a run of one material: set up once, draw each, tear down once.
    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();

protected:
    // A pair of buffers by name and generation (GLName::bufferGeneration): one made again under the same
    // name is another pair.
    struct Buffers {
        GLuint vertices = 0;
        GLuint indices = 0;
        uint64_t verticesGeneration = 0;
        uint64_t indicesGeneration = 0;

        bool operator==(const Buffers& other) const {
            return vertices == other.vertices && indices == other.indices &&
                   verticesGeneration == other.verticesGeneration &&
                   indicesGeneration == other.indicesGeneration;
        }
    };

    void initGeometry(float globalZOrder, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                      GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags);
    // Lets go of the buffers when either was deleted since they were borrowed, so that they bind nothing:
    // bound again, a deleted name is a new, empty buffer. Looks them up only when some buffer was let go
    // of since.
    void forgetDeletedBuffers();
    // Whether the vertex array object is of the current context and recorded the buffers the command holds
    // (a command given other buffers, or the same names made again, records them anew).
    bool vaoRecordsBuffers() const { return _vao.isCurrent() && _vaoBuffers == _buffers; }
    // Records the buffers and attribute set-up in a vertex array object.
    void buildVAO();
    // Deletes the vertex array object, when there is one of the current context.
    void releaseVAO();
    // The command's buffers as bound already, by its own set-up or by the first command of its run (which
    // has the same buffers, as they are part of the material id).
    BufferDraw boundBuffers() const;
    // Counted when drawn.
    void drawElements(const BufferDraw& buffers);

    Vec4 _displayColor;
    const Vec4* _matrixPalette = nullptr;
    int _matrixPaletteSize = 0;
    uint32_t _materialID = 0;
    GLName _vao{GLName::Kind::VERTEX_ARRAY};
    // What the vertex array object recorded.
    Buffers _vaoBuffers;
    // Borrowed by init (none once forgotten), and the buffer deletions counted when their generations were
    // last read or checked.
    GLName _vertexBuffer{GLName::Kind::ARRAY_BUFFER};
    GLName _indexBuffer{GLName::Kind::ELEMENT_ARRAY_BUFFER};
    Buffers _buffers;
    uint64_t _bufferDeletions = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    int64_t _indexCount = 0;
    Mat4 _mv;
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _textureID = 0;
};

}  // namespace fern
