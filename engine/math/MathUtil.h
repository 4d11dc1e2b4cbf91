#pragma once

namespace fern {

// Routines over column-major sixteen-float matrices. Every routine reads all of its inputs
// before writing, so dst may alias an input.
class MathUtil {
public:
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // The first three components of m × (x, y, z, w). Inline with the one below: culling and picking run
    // them for every node.
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
        dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
        dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
        dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    }
    static void transformVec4(const float* m, const float* v, float* dst) {
        const float x = v[0], y = v[1], z = v[2], w = v[3];
        dst[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
        dst[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
        dst[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
        dst[3] = x * m[3] + y * m[7] + z * m[11] + w * m[15];
    }
    static void crossVec3(const float* a, const float* b, float* dst);
};

}  // namespace fern
