#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "renderer/CommandMaterial.h"
#include "renderer/RenderCommand.h"

namespace fern {

class GLProgramState;

// Quads drawn with one texture, program state and blend function. Consecutive quad commands of one
// material are drawn together; a state with user uniforms is drawn on its own.
class QuadCommand : public RenderCommand {
public:
    QuadCommand() { _type = Type::QUAD_COMMAND; }

    // The material id is worked out again only when the texture, the blend function or the state differ
    // from what the command holds. `quads` stays the caller's.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, int64_t quadCount, const Mat4& mv, uint32_t flags);

    // Texture, blend function, program and uniforms; the renderer sets up the vertex layout itself.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _material._materialID; }
    GLuint getTextureID() const { return _material._textureID; }
    V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    int64_t getQuadCount() const { return _quadsCount; }
    GLProgramState* getGLProgramState() const { return _material._glProgramState; }
    BlendFunc getBlendType() const { return _material._blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    // A state with user uniforms also makes the command skip batching.
    void generateMaterialID();

    CommandMaterial _material;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    int64_t _quadsCount = 0;
    Mat4 _mv;
};

}  // namespace fern
