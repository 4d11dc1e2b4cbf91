#pragma once

#include <string>
#include <vector>

namespace fern {

// One step of a node-name pattern: a regular expression in the ECMAScript grammar, matched against a
// whole name byte by byte, as std::regex matches it with the "C" locale. It is a small backtracking
// matcher because the standard library's regex headers cost more to compile than all the rest of the
// node code; lookups by pattern are rare, so matching speed matters little. It keeps its backtracking state
// on the heap, not the call stack, and each match is bounded in the work it does and the state it keeps:
// see NamePattern.cpp.
class NamePattern {
public:
    enum class Match {
        No,
        Yes,
        // The match would have worked longer, or kept more to come back to, than any lookup may; taken as no.
        OutOfBudget,
    };

    NamePattern();
    ~NamePattern();
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    // False, with the reason in `error`, when the text is not a valid expression or one too large to
    // match within the bounds; the pattern then matches nothing.
    bool compile(const std::string& text, std::string& error);
    // Whether the whole name matches the compiled expression.
    Match match(const std::string& name) const;
    bool matches(const std::string& name) const { return match(name) == Match::Yes; }

    struct Part;

private:
    std::vector<Part> _parts;
    int _root = -1;
    int _groupCount = 0;
};

}  // namespace fern
