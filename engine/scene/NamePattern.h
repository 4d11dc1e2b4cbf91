#pragma once

#include <string>
#include <vector>

namespace fern {

// One step of a node-name pattern: a regular expression in the ECMAScript grammar, matched against a
// whole name byte by byte, as std::regex matches it with the "C" locale. It is a small backtracking
// matcher because the standard library's regex headers cost more to compile than all the rest of the
// node code; lookups by pattern are rare, so matching speed matters little.
class NamePattern {
public:
    NamePattern();
    ~NamePattern();
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    // False, with the reason in `error`, when the text is not a valid expression; the pattern then
    // matches nothing.
    bool compile(const std::string& text, std::string& error);
    // Whether the whole name matches the compiled expression.
    bool matches(const std::string& name) const;

    struct Part;

private:
    std::vector<Part> _parts;
    int _root = -1;
    int _groupCount = 0;
};

}  // namespace fern
