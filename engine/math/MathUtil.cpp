/*
 * Implements the matrix and cross products behind Mat4 and Vec3, holding results in locals where
 * writing early would spoil an input.
 */
#include "math/MathUtil.h"

#include <cstring>

namespace fern {

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    for (int i = 0; i < 16; ++i) dst[i] = m[i] * scalar;
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    float product[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Entry (r, c) is row r of m1 times column c of m2, so on a column vector m2 acts
            // first.
            product[c * 4 + r] = m1[r] * m2[c * 4] + m1[4 + r] * m2[c * 4 + 1] + m1[8 + r] * m2[c * 4 + 2] +
                                 m1[12 + r] * m2[c * 4 + 3];
        }
    }
    std::memcpy(dst, product, sizeof(product));
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    float t[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) t[r * 4 + c] = m[c * 4 + r];
    }
    std::memcpy(dst, t, sizeof(t));
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst) {
    // Right-handed: (1, 0, 0) × (0, 1, 0) gives (0, 0, 1).
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

}  // namespace fern
