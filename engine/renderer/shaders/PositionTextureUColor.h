#pragma once

// "ShaderPositionTexture_uColor": texture mapping tinted by one colour for the whole draw.
// Vertex stage: kPositionTextureVert.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureUColorFrag = R"(
uniform vec4 u_color;

varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(FN_Texture0, v_texCoord) * u_color;
}
)";

}  // namespace shaders
}  // namespace fern
