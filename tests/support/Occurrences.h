#pragma once

#include <cstddef>
#include <string>

namespace fern_test {

// How many times `part` (not empty) appears in `text`, none overlapping: a line in a captured log, say.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace fern_test
