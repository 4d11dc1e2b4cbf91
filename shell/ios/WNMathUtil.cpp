/*
 * Draws whole numbers, decimals and weighted picks from one generator, seeded once at its first
 * use. A weighted pick asks for a decimal below the total, which is itself drawn as a whole number
 * of ten-thousandths.
 */
#include "shell/ios/WNMathUtil.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

uint32_t random32() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

// Converting a double outside the int32_t range is undefined in C++, so NaN becomes 0 and too
// large values stop at the limits.
int32_t truncated(double value) {
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t WNMathUtil::randomIntRange(int32_t a, int32_t b) {
    // The span is taken as the unsigned 32-bit difference, as the platform's arithmetic does.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    if (b <= a || span == 0) return a;
    // Unsigned wraparound keeps negative bounds right: for -5 and 5 the span is 10, and a draw of
    // 23 gives -5 + 3 = -2.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + random32() % span);
}

float WNMathUtil::randomFloatRange(float a, float b) {
    // Bounds 0.5 and 1.25 become 5000 and 12500, so the highest result is 1.2499.
    const int32_t lo = truncated(static_cast<double>(a) * 10000.0);
    const int32_t hi = truncated(static_cast<double>(b) * 10000.0);
    return static_cast<float>(randomIntRange(lo, hi)) / 10000.0f;
}

int32_t WNMathUtil::randomChoice(const std::vector<double>& weights) {
    if (weights.empty()) return -1;
    double total = 0;
    for (double weight : weights) total += weight;
    // All-zero (or unusable) weights leave nothing to draw from: the remainder by zero would end the
    // process.
    if (!(total > 0) || std::isinf(total)) return 0;
    const float x = randomFloatRange(0.0f, static_cast<float>(total));
    double sum = 0;
    // Weights 1 and 3 total 4: a point of 1.0 picks index 0, a point of 1.0001 picks index 1.
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (sum >= x) return static_cast<int32_t>(i);
    }
    return static_cast<int32_t>(weights.size()) - 1;
}
