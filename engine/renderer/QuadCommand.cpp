#include "renderer/QuadCommand.h"

#include <xxhash.h>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace fern {

uint32_t materialIDFor(GLProgramState* glProgramState, GLuint textureID, const BlendFunc& blendType) {
    if (glProgramState->getUniformCount() > 0) return 0;
    const uint32_t key[4] = {glProgramState->getGLProgram()->getProgram(), textureID, blendType.src,
                             blendType.dst};
    return XXH32(key, sizeof(key), 0);
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, int64_t quadCount, const Mat4& mv,
                       uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _quadsCount = quadCount;
    _quads = quads;
    _mv = mv;
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void QuadCommand::generateMaterialID() {
    _materialID = materialIDFor(_glProgramState, _textureID, _blendType);
    _skipBatching = _glProgramState->getUniformCount() > 0;
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->applyGLProgram(_mv);
    _glProgramState->applyUniforms();
}

}  // namespace fern
