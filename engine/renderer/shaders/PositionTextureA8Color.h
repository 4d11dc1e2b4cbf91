#pragma once

// "ShaderPositionTextureA8Color": an alpha-only texture as coverage of the vertex colour.
// Vertex stage: kPositionTextureColorVert.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureA8ColorFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(FN_Texture0, v_texCoord).a);
}
)";

}  // namespace shaders
}  // namespace fern
