/*
 * Stores a run of quads with its material and applies that material when the renderer asks. The
 * material id and the batching flag are refreshed together, and only when the material's update
 * reports a change.
 */
#include "renderer/QuadCommand.h"

#include "renderer/GLProgramState.h"

namespace fern {

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, int64_t quadCount, const Mat4& mv,
                       uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _quadsCount = quadCount;
    _quads = quads;
    _mv = mv;
    if (_material.update(textureID, glProgramState, blendType)) generateMaterialID();
}

void QuadCommand::generateMaterialID() {
    _material.generateMaterialID();
    _skipBatching = _material._glProgramState->getUniformCount() > 0;
}

void QuadCommand::useMaterial() const {
    _material.bindTextureAndBlend();
    _material._glProgramState->applyGLProgram(_mv);
    // Needs the program applied just before, because GL sets uniforms on the program in use.
    _material._glProgramState->applyUniforms();
}

}  // namespace fern
