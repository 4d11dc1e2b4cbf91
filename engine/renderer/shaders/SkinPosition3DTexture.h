#pragma once

#include "renderer/shaders/ShaderText.h"

// "Shader3DSkinPositionTexture": a mesh skinned by up to four joints per vertex. Each of the 60 joints
// holds three rows of its affine transform in u_matrixPalette. Fragment stage: kPosition3DTextureFrag.
namespace fern {
namespace shaders {

// Shared by the skinned vertex stages: the blended joint transform applied to a position or a direction.
inline constexpr char kSkinningFunctions[] = R"(
const int SKINNING_JOINT_COUNT = 60;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 row0;
vec4 row1;
vec4 row2;

void addJoint(float index, float weight) {
    int i = int(index) * 3;
    row0 += u_matrixPalette[i] * weight;
    row1 += u_matrixPalette[i + 1] * weight;
    row2 += u_matrixPalette[i + 2] * weight;
}

void blendJoints() {
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendIndex.x, a_blendWeight.x);
    addJoint(a_blendIndex.y, a_blendWeight.y);
    addJoint(a_blendIndex.z, a_blendWeight.z);
    addJoint(a_blendIndex.w, a_blendWeight.w);
}

vec4 skinPosition(vec4 position) {
    return vec4(dot(position, row0), dot(position, row1), dot(position, row2), position.w);
}

vec3 skinDirection(vec3 direction) {
    return vec3(dot(direction, row0.xyz), dot(direction, row1.xyz), dot(direction, row2.xyz));
}
)";

inline constexpr auto kSkinPosition3DTextureVert = joinSources(kSkinningFunctions, R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main() {
    blendJoints();
    gl_Position = FN_MVPMatrix * skinPosition(a_position);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)");

}  // namespace shaders
}  // namespace fern
