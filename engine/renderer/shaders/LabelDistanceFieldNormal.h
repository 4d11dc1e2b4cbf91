#pragma once

// "ShaderLabelDFNormal": distance-field glyphs; the edge sits where the field crosses one half.
// Vertex stage: kPositionTextureColorVert.
namespace fern {
namespace shaders {

inline constexpr const char* kLabelDistanceFieldNormalFrag = R"(
uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    float dist = texture2D(FN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.5 - 0.04, 0.5 + 0.04, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

}  // namespace shaders
}  // namespace fern
