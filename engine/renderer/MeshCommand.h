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

    // Neither the material, the state, the block nor the buffers' holders are retained. A buffer of another
    // context than the current one draws nothing.
    void init(float globalZOrder, Material* material, const GLName& vertexBuffer, const GLName& indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags);
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState,
              RenderState::StateBlock* stateBlock, const GLName& vertexBuffer, const GLName& indexBuffer,
              GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv, uint32_t flags);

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
    void initGeometry(float globalZOrder, const GLName& vertexBuffer, const GLName& indexBuffer,
                      GLenum primitive, GLenum indexFormat, int64_t indexCount, const Mat4& mv,
                      uint32_t flags);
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
    const GLName* _vertexBuffer = nullptr;
    const GLName* _indexBuffer = nullptr;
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
