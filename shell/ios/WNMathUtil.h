#pragma once

#include <cstdint>
#include <vector>

// Random numbers for the promotion code.
class WNMathUtil {
public:
    // a + r mod (b - a): a value in [a, b - 1]; a itself when b is not above a.
    static int32_t randomIntRange(int32_t a, int32_t b);
    // A value in [a, b) in steps of 0.0001; a itself when the range is empty.
    static float randomFloatRange(float a, float b);
    // An index picked with the weights' odds: the first whose running sum reaches a random point of
    // the total, else the last. Weights that add up to nothing give index 0; an empty list gives -1.
    static int32_t randomChoice(const std::vector<double>& weights);
};
