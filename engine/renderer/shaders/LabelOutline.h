#pragma once

// "ShaderLabelOutline": outlined glyphs. The glyph's coverage is in the texture's alpha, the outline's in
// its red channel; the text colour is laid over the effect (outline) colour.
// Vertex stage: kPositionTextureColorVert.
namespace fern {
namespace shaders {

inline constexpr const char* kLabelOutlineFrag = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    vec4 sample = texture2D(FN_Texture0, v_texCoord);
    float glyph = sample.a;
    float outline = sample.r;
    if (glyph + outline <= 0.0) discard;
    // The text over the outline, as "over" compositing of straight colours.
    float textAlpha = u_textColor.a * glyph;
    float outlineAlpha = u_effectColor.a * outline * (1.0 - textAlpha);
    float alpha = textAlpha + outlineAlpha;
    vec3 rgb = alpha > 0.0 ? (u_textColor.rgb * textAlpha + u_effectColor.rgb * outlineAlpha) / alpha : vec3(0.0);
    gl_FragColor = v_fragmentColor * vec4(rgb, alpha);
}
)";

}  // namespace shaders
}  // namespace fern
