#pragma once

namespace fern {

// Routines over column-major sixteen-float matrices. Every routine reads all of its inputs
// before writing, so dst may alias an input.
class MathUtil {
public:
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    static void transposeMatrix(const float* m, float* dst);
    // The first three components of m × (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    static void transformVec4(const float* m, const float* v, float* dst);
    static void crossVec3(const float* a, const float* b, float* dst);
};

}  // namespace fern
