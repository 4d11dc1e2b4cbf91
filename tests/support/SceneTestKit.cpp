/*
 * Gives scene tests values to compare: names in draw order, a matrix check that stops at its first
 * bad element, and matrices from a plain list of numbers.
 */
#include <gtest/gtest.h>

#include "support/SceneTestKit.h"

#include <cmath>

namespace fern_test {

std::vector<std::string> drawnNames(const std::vector<DrawRecord>& log) {
    std::vector<std::string> names;
    for (const DrawRecord& record : log) names.push_back(record.name);
    return names;
}

::testing::AssertionResult matricesNear(const fern::Mat4& actual, const fern::Mat4& expected,
                                        float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // Negated so that a NaN on either side fails: no comparison with NaN is true.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "m[" << i << "] is " << actual.m[i] << ", expected " << expected.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

fern::Mat4 matrixFromColumns(std::initializer_list<float> elements) {
    fern::Mat4 matrix;
    int i = 0;
    for (float element : elements) matrix.m[i++] = element;
    return matrix;
}

}  // namespace fern_test
