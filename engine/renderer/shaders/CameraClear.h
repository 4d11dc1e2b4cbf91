#pragma once

// "ShaderCameraClear": the depth brush's full-screen quad. Positions are clip coordinates placed at the
// uniform depth, so drawing it writes that depth everywhere.
namespace fern {
namespace shaders {

inline constexpr const char* kCameraClearVert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;

varying vec2 v_texCoord;
varying vec3 v_color;

void main() {
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

inline constexpr const char* kCameraClearFrag = R"(
varying vec2 v_texCoord;
varying vec3 v_color;

void main() {
    gl_FragColor = vec4(v_color, 1.0);
}
)";

}  // namespace shaders
}  // namespace fern
