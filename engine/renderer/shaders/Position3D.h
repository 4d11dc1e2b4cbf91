#pragma once

// "Shader3DPosition": a mesh in one colour. Its vertex stage, with texture coordinates flipped to the
// mesh convention (v up), also serves "Shader3DPositionTexture".
namespace fern {
namespace shaders {

inline constexpr const char* kPosition3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

inline constexpr const char* kPosition3DFrag = R"(
uniform vec4 u_color;

varying vec2 v_texCoord;

void main() {
    gl_FragColor = u_color;
}
)";

}  // namespace shaders
}  // namespace fern
