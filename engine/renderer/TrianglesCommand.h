#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "renderer/CommandMaterial.h"
#include "renderer/RenderCommand.h"

namespace fern {

class GLProgramState;

// Indexed triangles drawn with one texture, program state and blend function, merged with neighbours of
// the same material into one draw.
class TrianglesCommand : public RenderCommand {
public:
    TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }

    // The index count is cut to whole triangles. The material id is worked out again only when the texture,
    // the blend function or the state differ from what the command holds.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    // Texture, blend function and the whole program state, attributes included.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _material._materialID; }
    GLuint getTextureID() const { return _material._textureID; }
    const Triangles& getTriangles() const { return _triangles; }
    int64_t getVertexCount() const { return _triangles.vertCount; }
    int64_t getIndexCount() const { return _triangles.indexCount; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _material._glProgramState; }
    BlendFunc getBlendType() const { return _material._blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // States with user uniforms get id 0, which starts a draw of its own, but stay in the batch buffer.
    void generateMaterialID();

    CommandMaterial _material;
    Triangles _triangles;
    Mat4 _mv;
};

}  // namespace fern
