/*
 * Holds the numeric helpers for bounded text parsing, power-of-two rounding and double-to-int
 * conversion without undefined casts.
 */
#include "base/Utils.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fern {

double atofTruncated(const char* text) {
    if (!text) return 0.0;

    constexpr size_t kBufferSize = 256;
    constexpr size_t kDigitsKept = 7;
    char copy[kBufferSize];
    std::strncpy(copy, text, kBufferSize - 1);
    copy[kBufferSize - 1] = '\0';

    const char* dot = std::strchr(copy, '.');
    if (dot) {
        size_t dotIndex = dot - copy;
        // In "1.123456789" the dot is at 1, so index 9 is cut and "1.1234567" remains.
        if (dotIndex + kDigitsKept + 1 < kBufferSize) copy[dotIndex + kDigitsKept + 1] = '\0';
    }
    return std::atof(copy);
}

uint32_t nextPowerOfTwo(uint32_t x) {
    // Stepping down first keeps exact powers: 8 becomes 7, fills to 7, returns 8; 5 becomes 4,
    // fills to 7, returns 8.
    x = x - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return x + 1;
}

bool toIntIfHeld(double value, int& out) {
    // Both bounds are exact in a double, and whatever lies strictly between them truncates into range.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
        return false;
    out = static_cast<int>(value);
    return true;
}

int toIntClamped(double value) {
    // This fallback survives only when toIntIfHeld refuses the value.
    int out = std::isnan(value) ? 0 : value < 0 ? INT_MIN : INT_MAX;
    toIntIfHeld(value, out);
    return out;
}

}  // namespace fern
