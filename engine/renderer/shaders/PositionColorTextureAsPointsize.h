#pragma once

// "ShaderPositionColorTexAsPointsize": coloured points whose size in pixels is the first texture
// coordinate. Fragment stage: kPositionColorFrag.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionColorTextureAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec4 v_fragmentColor;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

}  // namespace shaders
}  // namespace fern
