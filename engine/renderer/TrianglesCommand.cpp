#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"

namespace fern {

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& mv,
                            uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _triangles = triangles;
    _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;
    if (_textureID != textureID || _blendType != blendType || _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

// States with user uniforms get id 0, which starts a draw of its own, but stay in the batch buffer.
void TrianglesCommand::generateMaterialID() {
    _materialID = materialIDFor(_glProgramState, _textureID, _blendType);
}

void TrianglesCommand::useMaterial() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
}

}  // namespace fern
