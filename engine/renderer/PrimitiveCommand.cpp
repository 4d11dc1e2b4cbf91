/*
 * Stores what one primitive needs and replays it in execute: texture and blend function, program
 * state with the stored model-view matrix, then the draw. The state and the primitive must be set
 * by init and stay alive until execute, which uses both unchecked.
 */
#include "renderer/PrimitiveCommand.h"

#include "base/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace fern {

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                            const BlendFunc& blendType, Primitive* primitive, const Mat4& mv,
                            uint32_t flags) {
    RenderCommand::init(globalOrder, mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _primitive = primitive;
    _mv = mv;
}

void PrimitiveCommand::execute() const {
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
    if (!_primitive->draw()) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // For an indexed primitive this adds the number of indices, so shared vertices count once per
    // use.
    renderer->addDrawnVertices(_primitive->getCount());
}

}  // namespace fern
