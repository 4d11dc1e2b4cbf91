#pragma once

// "Shader3DSkybox": a cube map seen from the camera's rotation, drawn at the far plane.
namespace fern {
namespace shaders {

inline constexpr const char* kSkybox3DVert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;

varying vec3 v_reflect;

void main() {
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

inline constexpr const char* kSkybox3DFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;

varying vec3 v_reflect;

void main() {
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

}  // namespace shaders
}  // namespace fern
