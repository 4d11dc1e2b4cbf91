#pragma once

// "ShaderPositionTextureColorAlphaTest": textured, tinted vertices that drop every fragment whose texture
// alpha is at most FN_alpha_value. Vertex stage: kPositionTextureColorVert. Its fragment stage also serves
// "ShaderPositionTextureColorAlphaTest_NoMV".
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureColorAlphaTestFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float FN_alpha_value;

void main() {
    vec4 texColor = texture2D(FN_Texture0, v_texCoord);
    if (texColor.a <= FN_alpha_value) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

}  // namespace shaders
}  // namespace fern
