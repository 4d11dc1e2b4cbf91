#pragma once

namespace fern {

// Below this length a vector or a determinant counts as zero.
constexpr float MATH_TOLERANCE = 2e-37f;
// Looser bound for quaternion normalisation, perspective angles and decomposition branches.
constexpr float MATH_EPSILON = 1e-6f;

}  // namespace fern
