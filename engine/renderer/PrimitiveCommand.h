#pragma once

#include <GLES2/gl2.h>

#include "base/Types.h"
#include "renderer/RenderCommand.h"

namespace fern {

class GLProgramState;
class Primitive;

// One primitive drawn with a texture, program state and blend function, on its own.
class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand() { _type = Type::PRIMITIVE_COMMAND; }

    // Neither the state nor the primitive is retained.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              Primitive* primitive, const Mat4& mv, uint32_t flags);

    // Counted in the renderer's statistics when the primitive was drawn.
    void execute() const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

protected:
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::BLEND_OFF;
    Primitive* _primitive = nullptr;
    Mat4 _mv;
};

}  // namespace fern
