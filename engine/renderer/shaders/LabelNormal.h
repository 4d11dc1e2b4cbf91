#pragma once

// "ShaderLabelNormal": glyph coverage in the texture's alpha, filled with the text colour.
// Vertex stage: kPositionTextureColorVert.
namespace fern {
namespace shaders {

inline constexpr const char* kLabelNormalFrag = R"(
uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    float coverage = texture2D(FN_Texture0, v_texCoord).a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * coverage);
}
)";

}  // namespace shaders
}  // namespace fern
