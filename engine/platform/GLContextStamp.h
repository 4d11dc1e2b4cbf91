#pragma once

#include <cstdint>

namespace fern {

// Which GL context an object's names were made in. In any other context the same numbers name other
// objects, or none: an object whose context is not current neither deletes nor binds its names. Names of
// an ended context went with it.
class GLContextStamp {
public:
    // A number of its own for each context the platform side makes current, never used again; 0 for none.
    static std::uint64_t currentContext();
    // The platform side tells which context it made current.
    static void setCurrentContext(std::uint64_t context);

    // The object made its names in the current context.
    void stamp() { _context = currentContext(); }
    // The names belong to the current context: they may be bound, drawn with and deleted.
    bool isCurrent() const { return _context != 0 && _context == currentContext(); }
    // A context is current, and the names are not of it (or there are none yet).
    bool isStale() const { return currentContext() != 0 && _context != currentContext(); }

private:
    std::uint64_t _context = 0;
};

}  // namespace fern
