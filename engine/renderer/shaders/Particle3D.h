#pragma once

// "Shader3DParticleTexture" and "Shader3DParticleColor": particles already placed in eye space, tinted by
// their vertex colour and one colour for the whole draw. Both share the vertex stage.
namespace fern {
namespace shaders {

inline constexpr const char* kParticle3DVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec4 v_color;
varying vec2 v_texCoord;

void main() {
    gl_Position = FN_PMatrix * a_position;
    v_color = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

inline constexpr const char* kParticle3DTextureFrag = R"(
uniform vec4 u_color;

varying vec4 v_color;
varying vec2 v_texCoord;

void main() {
    gl_FragColor = texture2D(FN_Texture0, v_texCoord) * v_color * u_color;
}
)";

inline constexpr const char* kParticle3DColorFrag = R"(
uniform vec4 u_color;

varying vec4 v_color;

void main() {
    gl_FragColor = v_color * u_color;
}
)";

}  // namespace shaders
}  // namespace fern
