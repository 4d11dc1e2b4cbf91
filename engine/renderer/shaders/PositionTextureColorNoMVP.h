#pragma once

// "ShaderPositionTextureColor_noMVP": like "ShaderPositionTextureColor" for vertices the renderer already
// moved into eye space, so only the projection applies. Its vertex stage also serves the alpha-test, colour
// and grey-scale programs without model-view. Fragment stage: kPositionTextureColorFrag.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    gl_Position = FN_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

}  // namespace shaders
}  // namespace fern
