#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"

namespace fern {

class GLProgramState;

// What decides whether quad and triangle commands are drawn together: the texture, the program state and
// the blend function, and the material id hashed from them.
struct CommandMaterial {
    // Takes the three; true when any of them differed from what was held.
    bool update(GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType);
    // The hash of program, texture and blend factors; 0 (never merged) for a state with user uniforms.
    void generateMaterialID();
    // Binds the texture and sets the blend function.
    void bindTextureAndBlend() const;

    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;  // not retained
    BlendFunc _blendType = BlendFunc::BLEND_OFF;
};

}  // namespace fern
