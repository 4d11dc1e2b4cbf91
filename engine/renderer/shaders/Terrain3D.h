#pragma once

// "Shader3DTerrain": up to four detail textures blended by the channels of an alpha map, each repeated by
// its detail size, with an optional light map and one diffuse light.
namespace fern {
namespace shaders {

inline constexpr const char* kTerrain3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main() {
    gl_Position = FN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

inline constexpr const char* kTerrain3DFrag = R"(
uniform vec4 u_color;
uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

varying vec2 v_texCoord;
varying vec3 v_normal;

void main() {
    vec4 color;
    if (u_has_alpha <= 0) {
        color = texture2D(u_texture0, v_texCoord);
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r +
                texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g +
                texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b +
                texture2D(u_texture3, v_texCoord * u_detailSize[3]) * blend.a;
    }
    vec3 baked = u_has_light_map > 0 ? texture2D(u_lightMap, v_texCoord).rgb : vec3(1.0);
    float diffuse = max(dot(normalize(v_normal), -normalize(u_lightDir)), 0.0);
    gl_FragColor = vec4(color.rgb * baked * diffuse, color.a) * u_color;
}
)";

}  // namespace shaders
}  // namespace fern
