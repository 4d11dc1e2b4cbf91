#pragma once

// "ShaderPositionColor": vertex-coloured geometry in node space. Its fragment stage, the bare interpolated
// colour, also serves the point-size, _noMVP and uniform-colour programs.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying vec4 v_fragmentColor;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

inline constexpr const char* kPositionColorFrag = R"(
varying vec4 v_fragmentColor;

void main() {
    gl_FragColor = v_fragmentColor;
}
)";

}  // namespace shaders
}  // namespace fern
