#pragma once

// "ShaderLabelDFGlow": distance-field glyphs with a glow of the effect colour fading out around them.
// Vertex stage: kPositionTextureColorVert.
namespace fern {
namespace shaders {

inline constexpr const char* kLabelDistanceFieldGlowFrag = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    float dist = texture2D(FN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.5 - 0.04, 0.5 + 0.04, dist);
    // Outside the glyph the glow fades with the distance field.
    vec4 glow = u_effectColor * smoothstep(0.1, 0.5, dist);
    gl_FragColor = v_fragmentColor * mix(glow, u_textColor, alpha);
}
)";

}  // namespace shaders
}  // namespace fern
