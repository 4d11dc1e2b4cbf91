#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "base/Types.h"
#include "renderer/RenderCommand.h"

namespace fern {

class GLProgram;
class TextureAtlas;

// Every quad of a texture atlas in one draw call. Never batched with other commands.
class BatchCommand : public RenderCommand {
public:
    BatchCommand() { _type = Type::BATCH_COMMAND; }

    // The program and the atlas stay the caller's.
    void init(float globalZOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, uint32_t flags);

    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getShader() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::BLEND_OFF;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

}  // namespace fern
