#pragma once

// "ShaderPosition_uColor": geometry and points in one colour for the whole draw, with a uniform point size.
// Fragment stage: kPositionColorFrag.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

varying vec4 v_fragmentColor;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

}  // namespace shaders
}  // namespace fern
