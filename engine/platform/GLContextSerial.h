#pragma once

#include <cstdint>

namespace fern {

// The serial of the GL context that is current: a number of its own for each context the platform side
// makes current, never used again; 0 for none. Under another context the same GL names stand for other
// objects, or none: `renderer/GLName.h` holds each name with the serial it was made under.
class GLContextSerial {
public:
    // Read for every name used, so it is inline.
    static std::uint64_t current() { return s_current; }
    // The platform side tells which context it made current.
    static void setCurrent(std::uint64_t serial) { s_current = serial; }

private:
    static inline std::uint64_t s_current = 0;
};

}  // namespace fern
