/*
 * Checks the 4x4 float matrix helpers against values worked out in the tests, with a matrix held
 * as 16 floats, one column after another. Inputs are mostly runs of consecutive numbers, so a
 * swapped index changes the result. Several calls pass one array as both input and output, which
 * the helpers must allow.
 */
#include <gtest/gtest.h>

#include "math/MathUtil.h"

namespace fern {
namespace {

void fillSequence(float* m, float start) {
    for (int i = 0; i < 16; ++i) m[i] = start + static_cast<float>(i);
}

TEST(MathUtil, MultiplyIsColumnMajor) {
    float a[16], b[16], dst[16];
    fillSequence(a, 1);
    fillSequence(b, 17);
    MathUtil::multiplyMatrix(a, b, dst);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float expected = 0;
            // Row r of a times column c of b; for c = 0, r = 0 that is 1*17 + 5*18 + 9*19 + 13*20
            // = 538. Whole numbers this small are exact in a float, so exact comparison holds.
            for (int k = 0; k < 4; ++k) expected += a[k * 4 + r] * b[c * 4 + k];
            EXPECT_EQ(dst[c * 4 + r], expected) << c << "," << r;
        }
    }
}

TEST(MathUtil, MultiplyMayWriteOverEitherInput) {
    float a[16], b[16], expected[16];
    fillSequence(a, 1);
    fillSequence(b, -5);
    MathUtil::multiplyMatrix(a, b, expected);

    float left[16], right[16];
    fillSequence(left, 1);
    MathUtil::multiplyMatrix(left, b, left);
    fillSequence(right, -5);
    MathUtil::multiplyMatrix(a, right, right);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left[i], expected[i]);
        EXPECT_EQ(right[i], expected[i]);
    }
}

TEST(MathUtil, ScalarMultiplyAndTransposeInPlace) {
    float m[16];
    fillSequence(m, 0);
    MathUtil::multiplyMatrix(m, 0.5f, m);
    EXPECT_EQ(m[7], 3.5f);
    MathUtil::transposeMatrix(m, m);
    EXPECT_EQ(m[1], 2.0f);  // was m[4]
    EXPECT_EQ(m[4], 0.5f);  // was m[1]
}

TEST(MathUtil, TransformVec4InPlace) {
    float m[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1};
    float v[4] = {1, 1, 1, 1};
    // Elements 12 to 15 are the last column, added in through v's fourth component: x = 2*1 + 1*1
    // = 3.
    MathUtil::transformVec4(m, v, v);
    EXPECT_EQ(v[0], 3);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(v[2], 5);
    EXPECT_EQ(v[3], 1);
}

}  // namespace
}  // namespace fern
