#pragma once

#include <cstdint>

namespace fern {

// atof that reads at most seven digits after the decimal point; null gives 0.
double atofTruncated(const char* text);

// The smallest power of two >= x for 1 <= x <= 2^31; 0 gives 0.
uint32_t nextPowerOfTwo(uint32_t x);

// `value` converted to an int (truncated toward zero) into `out`, only when an int holds the result. False,
// `out` untouched, for NaN, the infinities and values past int's range, whose conversion is undefined.
bool toIntIfHeld(double value, int& out);

// `value` converted to an int (truncated toward zero), held at INT_MIN or INT_MAX past them; NaN is 0.
int toIntClamped(double value);

}  // namespace fern
