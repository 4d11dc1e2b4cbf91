/*
 * Holds the drawing state that commands are batched by and reduces it to one 32-bit id. Storing
 * and hashing are separate steps: after update returns true the old id still stands until
 * generateMaterialID runs.
 */
#include "renderer/CommandMaterial.h"

#include <xxhash.h>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace fern {

bool CommandMaterial::update(GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType) {
    if (_textureID == textureID && _blendType == blendType && _glProgramState == glProgramState) return false;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
    return true;
}

void CommandMaterial::generateMaterialID() {
    if (_glProgramState->getUniformCount() > 0) {
        _materialID = 0;
        return;
    }
    // Four 32-bit words leave no padding between them, so equal values give equal bytes and the
    // same hash.
    const uint32_t key[4] = {_glProgramState->getGLProgram()->getProgram(), _textureID, _blendType.src,
                             _blendType.dst};
    _materialID = XXH32(key, sizeof(key), 0);
}

void CommandMaterial::bindTextureAndBlend() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
}

}  // namespace fern
