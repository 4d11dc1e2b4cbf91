#pragma once

#include "support/SanitizerHeap.h"

namespace fern_test {

// The sanitizer build (ASan + UBSan at -O1) checks every access, and the same work takes it two to nine
// times as long as the plain build. Bars on a thread's time are set for the plain build with room to spare,
// and three times as high in the sanitizer build: on two cores beside a busy loop the timed tests took at
// most 0.04 s of a 0.1 s bar in the plain build and 0.1 s of a 0.3 s one in the sanitizer build.
constexpr double kSanitizerSlowdown = 3;

// A bar on a thread's time that is `plainSeconds` in the plain build.
inline double timeAllowed(double plainSeconds) {
    return sanitizerHeap() ? plainSeconds * kSanitizerSlowdown : plainSeconds;
}

}  // namespace fern_test
