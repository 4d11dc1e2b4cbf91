#pragma once

// "ShaderPositionLengthTextureColor": the draw node's shapes. A fragment is kept where its interpolated
// coordinate lies within the unit disc, which gives round dots and smooth segment ends; colours are
// premultiplied by their alpha here.
namespace fern {
namespace shaders {

inline constexpr const char* kPositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying vec4 v_color;
varying vec2 v_texcoord;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
}
)";

inline constexpr const char* kPositionLengthTextureColorFrag = R"(
varying vec4 v_color;
varying vec2 v_texcoord;

void main() {
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

}  // namespace shaders
}  // namespace fern
