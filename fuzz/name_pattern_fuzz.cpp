// Node-name patterns as a lookup meets them: the text before the first "/" is a pattern, the rest a name
// it is matched against. Any pattern compiles or is refused with a reason, and any match ends, within
// the matcher's bounds on work and kept state.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "scene/NamePattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t slash = input.find('/');
    const std::string text = input.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : input.substr(slash + 1);

    fern::NamePattern pattern;
    std::string error;
    if (!pattern.compile(text, error)) {
        fern_fuzz::check(!error.empty(), "a refused pattern gives its reason");
        fern_fuzz::check(pattern.match(name) == fern::NamePattern::Match::No,
                         "a refused pattern matches nothing");
        return 0;
    }
    const fern::NamePattern::Match first = pattern.match(name);
    fern_fuzz::check(pattern.match(name) == first, "matching again gives the same answer");
    return 0;
}
