/*
 * Builds the GLSL of a lit mesh by joining shared lighting functions with a short main for each
 * stage. passLighting hands over the normal and the light vectors through varyings; lightColor
 * starts from the ambient colour and adds the diffuse share of each light, narrowed by range for
 * point lights and by range and cone for spot lights. Both stages need the same MAX_ counts, since
 * these size the varying arrays they share. A count of 0 removes that kind's declarations and
 * loop, as GLSL has no zero-length arrays.
 */
#pragma once

#include "renderer/shaders/ShaderText.h"

// "Shader3DPositionNormal": a lit mesh in one colour. Directional, point, spot and ambient lights; how many
// of each kind the program has comes from the light header put before both stages. The vertex stage also
// serves "Shader3DPositionNormalTexture".
namespace fern {
namespace shaders {

// Vertex side of the lighting: hands the fragment stage the eye-space normal and the directions from the
// vertex to the point and spot lights.
inline constexpr char kLitVertexFunctions[] = R"(
attribute vec3 a_normal;

#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
varying vec3 v_normal;

void passLighting(vec4 eyePosition, vec3 normal) {
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;
    }
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;
    }
#endif
    v_normal = FN_NormalMatrix * normal;
}
)";

// Fragment side of the lighting: the summed light reaching the fragment.
inline constexpr char kLitFragmentFunctions[] = R"(
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
varying vec3 v_normal;

// Light fading to nothing at the light's range.
float rangeFalloff(vec3 toLight, float rangeInverse) {
    vec3 scaled = toLight * rangeInverse;
    return clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
}

vec3 lightColor() {
    vec3 normal = normalize(v_normal);
    vec3 light = u_AmbientLightSourceColor;
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        float diffuse = max(dot(normal, -normalize(u_DirLightSourceDirection[i])), 0.0);
        light += u_DirLightSourceColor[i] * diffuse;
    }
#endif
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToPointLightDirection[i];
        float diffuse = max(dot(normal, normalize(toLight)), 0.0);
        light += u_PointLightSourceColor[i] * diffuse * rangeFalloff(toLight, u_PointLightSourceRangeInverse[i]);
    }
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToSpotLightDirection[i];
        vec3 direction = normalize(toLight);
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                dot(direction, -normalize(u_SpotLightSourceDirection[i])));
        float diffuse = max(dot(normal, direction), 0.0);
        light += u_SpotLightSourceColor[i] * diffuse * cone *
                 rangeFalloff(toLight, u_SpotLightSourceRangeInverse[i]);
    }
#endif
    return light;
}
)";

// The eye-space position is worked out once, for both the lighting and the projection, so light
// positions must be given in eye space too. The vectors to the lights are passed on without
// normalizing, because the fragment stage still needs their length for the range falloff. The v
// coordinate is flipped, so 0.25 becomes 0.75.
inline constexpr auto kPosition3DNormalVert = joinSources(kLitVertexFunctions, R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main() {
    vec4 eyePosition = FN_MVMatrix * a_position;
    passLighting(eyePosition, a_normal);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = FN_PMatrix * eyePosition;
}
)");

// The functions are joined in front because GLSL needs lightColor declared before main calls it.
// The light has alpha 1.0, so the result keeps the alpha of u_color. Falloff is one minus the
// squared share of the range: with an inverse range of 0.1, a light 5 units away keeps 0.75 and
// one at 10 or more gives 0. The outer cone cosine has to be smaller than the inner one, as
// smoothstep is undefined otherwise.
inline constexpr auto kPosition3DNormalFrag = joinSources(kLitFragmentFunctions, R"(
uniform vec4 u_color;

void main() {
    gl_FragColor = vec4(lightColor(), 1.0) * u_color;
}
)");

}  // namespace shaders
}  // namespace fern
