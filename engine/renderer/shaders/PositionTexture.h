#pragma once

// "ShaderPositionTexture": plain texture mapping in node space. Its vertex stage also serves
// "ShaderPositionTexture_uColor".
namespace fern {
namespace shaders {

inline constexpr const char* kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

inline constexpr const char* kPositionTextureFrag = R"(
varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(FN_Texture0, v_texCoord);
}
)";

}  // namespace shaders
}  // namespace fern
