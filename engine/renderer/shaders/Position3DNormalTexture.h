#pragma once

#include "renderer/shaders/Position3DNormal.h"

// "Shader3DPositionNormalTexture": a lit, textured mesh. Vertex stage: kPosition3DNormalVert. Its fragment
// stage also serves the skinned lit mesh.
namespace fern {
namespace shaders {

inline constexpr auto kPosition3DNormalTextureFrag = joinSources(kLitFragmentFunctions, R"(
uniform vec4 u_color;

varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(FN_Texture0, v_texCoord) * u_color * vec4(lightColor(), 1.0);
}
)");

}  // namespace shaders
}  // namespace fern
