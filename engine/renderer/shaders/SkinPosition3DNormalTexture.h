#pragma once

#include "renderer/shaders/Position3DNormal.h"
#include "renderer/shaders/SkinPosition3DTexture.h"

// "Shader3DSkinPositionNormalTexture": a lit, textured mesh skinned by up to four joints per vertex.
// Fragment stage: kPosition3DNormalTextureFrag.
namespace fern {
namespace shaders {

inline constexpr auto kSkinPosition3DNormalTextureVert =
    joinSources(joinSources(kSkinningFunctions, kLitVertexFunctions), R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main() {
    blendJoints();
    vec4 eyePosition = FN_MVMatrix * skinPosition(a_position);
    passLighting(eyePosition, skinDirection(a_normal));
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = FN_PMatrix * eyePosition;
}
)");

}  // namespace shaders
}  // namespace fern
