#pragma once

#include <cstdint>

namespace fern {

// atof that reads at most seven digits after the decimal point; null gives 0.
double atofTruncated(const char* text);

// The smallest power of two >= x for 1 <= x <= 2^31; 0 gives 0.
uint32_t nextPowerOfTwo(uint32_t x);

// `value` truncated toward zero into `out` when an int holds it. False, `out` untouched, for NaN, the
// infinities and values past int's range, whose conversion is undefined.
bool truncateToInt(double value, int& out);

}  // namespace fern
