#pragma once

// "Shader3DPositionTexture": a textured mesh tinted by one colour. Vertex stage: kPosition3DVert. Its
// fragment stage also serves the skinned textured mesh.
namespace fern {
namespace shaders {

inline constexpr const char* kPosition3DTextureFrag = R"(
uniform vec4 u_color;

varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(FN_Texture0, v_texCoord) * u_color;
}
)";

}  // namespace shaders
}  // namespace fern
