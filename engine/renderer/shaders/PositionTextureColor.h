#pragma once

// "ShaderPositionTextureColor": textured, tinted vertices in node space. Its vertex stage also serves the
// alpha-test, A8 and label programs; its fragment stage the _noMVP program.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

inline constexpr const char* kPositionTextureColorFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = v_fragmentColor * texture2D(FN_Texture0, v_texCoord);
}
)";

}  // namespace shaders
}  // namespace fern
