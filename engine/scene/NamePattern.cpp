#include "scene/NamePattern.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <utility>

namespace fern {

// A node of the parsed expression; parts refer to each other by index into the pattern's list.
struct NamePattern::Part {
    enum Kind {
        Bytes,            // one byte out of `bytes`
        Sequence,         // `items` one after the other
        Choice,           // the first of `items` that lets the rest match
        Group,            // `items[0]`, remembered as group `group` when that is not 0
        Repeat,           // `items[0]` between `min` and `max` times (-1: no limit)
        Start,            // ^
        End,              // $
        WordBoundary,     // \b
        NotWordBoundary,  // \B
        Ahead,            // (?=...)
        NotAhead,         // (?!...)
        BackReference,    // \n: the text group `group` matched
    };
    Kind kind;
    std::bitset<256> bytes;
    std::vector<int> items;
    int group = 0;
    int min = 0;
    int max = -1;
    bool greedy = true;
};

namespace {

using Part = NamePattern::Part;
using ByteSet = std::bitset<256>;

// The matcher recurses: a level for each part it enters along the way it is trying (one or two per byte
// of the name and a few per round of a repetition), each level some hundreds of bytes of stack. So both
// what it takes and what it does are bounded, to keep a match within about half a megabyte of stack and
// a few milliseconds more than a walk over the name takes.
// Larger counts are refused.
constexpr int kMaximumCount = 1000;
// Parentheses nested deeper are refused: parsing recurses once per level too.
constexpr int kMaximumNesting = 250;
// The size of the expression with each count written out (x{3} as xxx, x{2,} as xxx*), about the levels
// a match needs besides those the name's length takes; larger expressions are refused. Counts that are
// small alone multiply when nested: (?:(?:){1000}){1000} would be a million levels.
constexpr double kMaximumSize = 1000;
// Levels open at once, and work done in all (levels entered and bytes a repeated class looks at), within
// one match; past either the match ends as no match. The first is reached by a name of a thousand bytes
// or so under a pattern that recurses per byte, as (?:ab)* does (a single class repeated, as in .* or
// [[:alnum:]]+, walks the name in a loop instead); the second by backtracking that tries exponentially
// many ways, as (a*)*b does, or that walks a long name again from each byte, as .*?(?=.*)z does.
// The work allowed grows with the name: any pattern may walk its name and back a few times (.*a walks it
// once and backs over it once), however long the name, while work that grows faster than the name still
// ends at the bound.
constexpr int kMaximumDepth = 2000;
constexpr uint64_t kMaximumWork = 250000;
constexpr uint64_t kWorkPerNameByte = 8;

bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

ByteSet bytesWhere(bool (*test)(unsigned char)) {
    ByteSet set;
    for (int c = 0; c < 256; ++c) set[c] = test(static_cast<unsigned char>(c));
    return set;
}

// The character classes of the "C" locale, by the names a bracket expression gives them.
bool namedClass(const std::string& name, ByteSet& set) {
    static const struct {
        const char* name;
        bool (*test)(unsigned char);
    } classes[] = {
        {"alnum", [](unsigned char c) { return isWordByte(c) && c != '_'; }},
        {"alpha", [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }},
        {"blank", [](unsigned char c) { return c == ' ' || c == '\t'; }},
        {"cntrl", [](unsigned char c) { return c < 0x20 || c == 0x7f; }},
        {"digit", [](unsigned char c) { return c >= '0' && c <= '9'; }},
        {"d", [](unsigned char c) { return c >= '0' && c <= '9'; }},
        {"graph", [](unsigned char c) { return c > 0x20 && c < 0x7f; }},
        {"lower", [](unsigned char c) { return c >= 'a' && c <= 'z'; }},
        {"print", [](unsigned char c) { return c >= 0x20 && c < 0x7f; }},
        {"punct", [](unsigned char c) { return c > 0x20 && c < 0x7f && !(isWordByte(c) && c != '_'); }},
        {"space", [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }},
        {"s", [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }},
        {"upper", [](unsigned char c) { return c >= 'A' && c <= 'Z'; }},
        {"w", isWordByte},
        {"xdigit",
         [](unsigned char c) {
             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         }},
    };
    for (const auto& entry : classes) {
        if (name == entry.name) {
            set = bytesWhere(entry.test);
            return true;
        }
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the expression into parts, recursive descent over the grammar's disjunction, alternative, term,
// atom and quantifier.
class Parser {
public:
    Parser(const std::string& text, std::vector<Part>& parts) : _text(text), _parts(parts) {}

    // The index of the root part, or -1 with `error` set.
    int parse() {
        int root = disjunction();
        if (root >= 0 && _at < _text.size()) fail("unmatched ')'");
        if (root >= 0 && _error.empty() && writtenOutSize(root) > kMaximumSize)
            fail("too large with its counts written out");
        return _error.empty() ? root : -1;
    }

    int groupCount() const { return _groupCount; }

    // The parts' size with every count written out, but a repeated byte class, which the matcher walks in
    // a loop, taken as one part. A part comes after the parts it holds, so one pass in order sees each
    // part's items first. In floating point: nested counts can overflow any integer.
    double writtenOutSize(int root) const {
        std::vector<double> sizes(static_cast<size_t>(root) + 1);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Part& part = _parts[i];
            double inner = 0;
            for (int item : part.items) inner += sizes[item];
            double copies = 1;
            if (part.kind == Part::Repeat && _parts[part.items[0]].kind != Part::Bytes)
                copies = std::max(part.max >= 0 ? part.max : part.min + 1, 1);
            sizes[i] = 1 + inner * copies;
        }
        return sizes.back();
    }
    const std::string& error() const { return _error; }

private:
    bool more() const { return _at < _text.size(); }
    char peek(size_t ahead = 0) const { return _at + ahead < _text.size() ? _text[_at + ahead] : '\0'; }
    bool accept(char c) {
        if (!more() || _text[_at] != c) return false;
        ++_at;
        return true;
    }
    int fail(const char* reason) {
        if (_error.empty()) _error = reason;
        return -1;
    }
    int add(Part::Kind kind, std::vector<int> items = {}) {
        Part part;
        part.kind = kind;
        part.items = std::move(items);
        _parts.push_back(std::move(part));
        return static_cast<int>(_parts.size()) - 1;
    }
    int addBytes(const ByteSet& bytes) {
        int index = add(Part::Bytes);
        _parts[index].bytes = bytes;
        return index;
    }

    int disjunction() {
        int first = alternative();
        if (first < 0 || peek() != '|' || !more()) return first;
        std::vector<int> choices{first};
        while (accept('|')) {
            int next = alternative();
            if (next < 0) return -1;
            choices.push_back(next);
        }
        return add(Part::Choice, std::move(choices));
    }

    // The disjunction inside parentheses.
    int nested() {
        if (_nesting == kMaximumNesting) return fail("parentheses nested too deeply");
        ++_nesting;
        const int inner = disjunction();
        --_nesting;
        return inner;
    }

    int alternative() {
        std::vector<int> items;
        while (more() && peek() != '|' && peek() != ')') {
            int item = term();
            if (item < 0) return -1;
            items.push_back(item);
        }
        return add(Part::Sequence, std::move(items));
    }

    int term() {
        int assertion = this->assertion();
        if (assertion >= 0 || !_error.empty()) {
            if (assertion >= 0 && isQuantifier(peek())) return fail("nothing to repeat");
            return assertion;
        }
        int item = atom();
        while (item >= 0 && isQuantifier(peek())) item = quantified(item);
        return item;
    }

    static bool isQuantifier(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

    // An assertion's part, or -1 (with no error) when the text there is not one.
    int assertion() {
        if (accept('^')) return add(Part::Start);
        if (accept('$')) return add(Part::End);
        if (peek() == '\\' && (peek(1) == 'b' || peek(1) == 'B')) {
            _at += 2;
            return add(_text[_at - 1] == 'b' ? Part::WordBoundary : Part::NotWordBoundary);
        }
        if (peek() == '(' && peek(1) == '?' && (peek(2) == '=' || peek(2) == '!')) {
            const Part::Kind kind = peek(2) == '=' ? Part::Ahead : Part::NotAhead;
            _at += 3;
            int inner = nested();
            if (inner < 0) return -1;
            if (!accept(')')) return fail("unmatched '('");
            return add(kind, {inner});
        }
        return -1;
    }

    int quantified(int item) {
        int min = 0;
        int max = -1;
        const char c = _text[_at++];
        if (c == '+') {
            min = 1;
        } else if (c == '?') {
            max = 1;
        } else if (c == '{') {
            if (!count(min)) return fail("bad repetition count");
            max = min;
            if (accept(',')) {
                max = -1;
                if (peek() >= '0' && peek() <= '9' && !count(max)) return fail("bad repetition count");
            }
            if (!accept('}')) return fail("bad repetition count");
            if (max >= 0 && max < min) return fail("repetition count range out of order");
        }
        int repeat = add(Part::Repeat, {item});
        _parts[repeat].min = min;
        _parts[repeat].max = max;
        _parts[repeat].greedy = !accept('?');
        return repeat;
    }

    bool count(int& value) {
        if (!(peek() >= '0' && peek() <= '9')) return false;
        value = 0;
        while (peek() >= '0' && peek() <= '9') {
            value = value * 10 + (_text[_at++] - '0');
            if (value > kMaximumCount) return false;
        }
        return true;
    }

    int atom() {
        const char c = _text[_at];
        if (isQuantifier(c)) return fail("nothing to repeat");
        ++_at;
        if (c == '.') {
            ByteSet any;
            any.set();
            any[static_cast<unsigned char>('\n')] = false;
            any[static_cast<unsigned char>('\r')] = false;
            return addBytes(any);
        }
        if (c == '(') return group();
        if (c == '[') return bracket();
        if (c == '\\') return escape();
        ByteSet one;
        one[static_cast<unsigned char>(c)] = true;
        return addBytes(one);
    }

    int group() {
        int number = 0;
        if (accept('?')) {
            if (!accept(':')) return fail("unknown group kind after '(?'");
        } else {
            number = ++_groupCount;
            _open.push_back(number);
        }
        int inner = nested();
        if (inner < 0) return -1;
        if (!accept(')')) return fail("unmatched '('");
        if (number) _open.pop_back();
        int index = add(Part::Group, {inner});
        _parts[index].group = number;
        return index;
    }

    // After a backslash outside brackets.
    int escape() {
        if (!more()) return fail("trailing backslash");
        const char c = peek();
        if (c >= '1' && c <= '9') {
            int number = 0;
            while (peek() >= '0' && peek() <= '9' && number <= _groupCount)
                number = number * 10 + (_text[_at++] - '0');
            for (int open : _open) {
                if (open == number) return fail("back reference to a group still open");
            }
            if (number > _groupCount) return fail("back reference to a missing group");
            int index = add(Part::BackReference);
            _parts[index].group = number;
            return index;
        }
        ++_at;
        ByteSet set;
        if (!classEscape(c, set)) {
            const int value = escapedByte(c, false);
            if (value < 0) return -1;
            set[value] = true;
        }
        return addBytes(set);
    }

    // The bytes of \d, \s, \w and their opposites; false for any other escape.
    static bool classEscape(char c, ByteSet& set) {
        switch (c) {
            case 'd':
            case 'D':
                namedClass("d", set);
                break;
            case 's':
            case 'S':
                namedClass("s", set);
                break;
            case 'w':
            case 'W':
                namedClass("w", set);
                break;
            default:
                return false;
        }
        if (c >= 'A' && c <= 'Z') set.flip();
        return true;
    }

    // One byte out of a single-character escape, or -1 with the error set.
    int escapedByte(char c, bool inBracket) {
        static const char kControls[] = "0\0b\bf\fn\nr\rt\tv\v";
        for (size_t i = 0; i + 1 < sizeof kControls; i += 2) {
            if (kControls[i] == c && (c != 'b' || inBracket))
                return static_cast<unsigned char>(kControls[i + 1]);
        }
        // The standard library reads "\\c" as a plain escape of the byte after it, not as a control.
        if (c == 'c') {
            if (!more()) return fail("trailing '\\c'");
            return static_cast<unsigned char>(_text[_at++]);
        }
        if (c >= '1' && c <= '9') return fail("back reference in a bracket expression");
        if (c == 'B' && inBracket) return fail("'\\B' in a bracket expression");
        if (c == 'x' || c == 'u') {
            const int digits = c == 'x' ? 2 : 4;
            int value = 0;
            for (int i = 0; i < digits; ++i) {
                const int digit = hexValue(peek());
                if (digit < 0) return fail("bad hexadecimal escape");
                value = value * 16 + digit;
                ++_at;
            }
            return value & 0xff;
        }
        return static_cast<unsigned char>(c);
    }

    // After "[": a set of bytes, "^" first to invert it; "]" first ends an empty set.
    int bracket() {
        const bool negate = accept('^');
        ByteSet set;
        // The last lone byte read, which a "-" may make the start of a range.
        int last = kClass;
        for (;;) {
            if (!more()) return fail("unmatched '['");
            if (accept(']')) break;
            if (peek() == '-' && last != kClass) {
                ++_at;
                if (accept(']')) {
                    set['-'] = true;
                    break;
                }
                ByteSet end;
                const int high = bracketByte(end);
                if (high == kFailed) return -1;
                if (high == kClass) return fail("bad range end in a bracket expression");
                // Bounds compare as the (signed) char values the standard library compares.
                const signed char from = static_cast<signed char>(last);
                const signed char to = static_cast<signed char>(high);
                if (from > to) return fail("range out of order in a bracket expression");
                for (int b = from; b <= to; ++b) set[static_cast<unsigned char>(b)] = true;
                last = kClass;
                continue;
            }
            ByteSet item;
            const int single = bracketByte(item);
            if (single == kFailed) return -1;
            if (single == kClass && peek() == '-' && peek(1) != ']') {
                return fail("a class cannot start a range in a bracket expression");
            }
            set |= item;
            last = single;
        }
        if (negate) set.flip();
        return addBytes(set);
    }

    // What a bracket element is besides a lone byte (which is its value, 0 to 255).
    static constexpr int kClass = -1;
    static constexpr int kFailed = -2;

    int bracketFail(const char* reason) {
        fail(reason);
        return kFailed;
    }

    // One element of a bracket expression, added to `set`: its byte, kClass or kFailed.
    int bracketByte(ByteSet& set) {
        const char c = _text[_at++];
        if (c == '\\') {
            if (!more()) return bracketFail("trailing backslash");
            const char escaped = _text[_at++];
            if (classEscape(escaped, set)) return kClass;
            const int value = escapedByte(escaped, true);
            if (value < 0) return kFailed;
            set[value] = true;
            return value;
        }
        if (c == '[' && (peek() == ':' || peek() == '.' || peek() == '=')) {
            const char kind = _text[_at++];
            const size_t close = _text.find(std::string{kind, ']'}, _at);
            if (close == std::string::npos) return bracketFail("unmatched '[' in a bracket expression");
            std::string name = _text.substr(_at, close - _at);
            _at = close + 2;
            if (kind == ':') {
                for (char& letter : name) {
                    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
                }
                return namedClass(name, set) ? kClass : bracketFail("unknown character class");
            }
            // Collating elements and equivalence classes of one byte stand for that byte.
            if (name.size() != 1) return bracketFail("unknown collating element");
            set[static_cast<unsigned char>(name[0])] = true;
            return static_cast<unsigned char>(name[0]);
        }
        set[static_cast<unsigned char>(c)] = true;
        return static_cast<unsigned char>(c);
    }

    const std::string& _text;
    std::vector<Part>& _parts;
    size_t _at = 0;
    int _nesting = 0;
    int _groupCount = 0;
    std::vector<int> _open;
    std::string _error;
};

// What is left to match after a part, given where the part ended; a reference to a callable that lives
// on the caller's stack.
class Then {
public:
    // Implicit, so that each continuation can be written as a lambda at the call.
    template <typename F>
    Then(const F& f)
        : _target(&f),
          _call([](const void* target, size_t at) { return (*static_cast<const F*>(target))(at); }) {}
    bool operator()(size_t at) const { return _call(_target, at); }

private:
    const void* _target;
    bool (*_call)(const void*, size_t);
};

class Matcher {
public:
    Matcher(const std::vector<Part>& parts, const std::string& name, int groupCount)
        : _parts(parts),
          _name(name),
          _groups(groupCount + 1, {std::string::npos, std::string::npos}),
          _workAllowed(kMaximumWork + kWorkPerNameByte * name.size()) {}

    bool match(int index, size_t at, const Then& then) {
        if (_depth == kMaximumDepth) _exhausted = true;
        if (!spend()) return false;
        ++_depth;
        const bool found = matchPart(_parts[index], at, then);
        --_depth;
        return found;
    }

    // Whether the match stopped at one of its bounds; what it found is then no answer.
    bool exhausted() const { return _exhausted; }

private:
    bool matchPart(const Part& part, size_t at, const Then& then) {
        switch (part.kind) {
            case Part::Bytes:
                return at < _name.size() && part.bytes[static_cast<unsigned char>(_name[at])] && then(at + 1);
            case Part::Sequence:
                return sequence(part, 0, at, then);
            case Part::Choice:
                for (int item : part.items) {
                    if (match(item, at, then)) return true;
                }
                return false;
            case Part::Group:
                if (part.group == 0) return match(part.items[0], at, then);
                return match(part.items[0], at, [&](size_t end) {
                    const auto saved = _groups[part.group];
                    _groups[part.group] = {at, end};
                    if (then(end)) return true;
                    _groups[part.group] = saved;
                    return false;
                });
            case Part::Repeat:
                return repeat(part, 0, at, then);
            case Part::Start:
                return at == _origin && then(at);
            case Part::End:
                return at == _name.size() && then(at);
            case Part::WordBoundary:
            case Part::NotWordBoundary:
                return ((at > _origin && wordAt(at - 1)) != wordAt(at)) ==
                           (part.kind == Part::WordBoundary) &&
                       then(at);
            case Part::Ahead:
            case Part::NotAhead: {
                // As the standard library does, the text seen inside a lookahead begins where it stands.
                const auto saved = _groups;
                const size_t origin = std::exchange(_origin, at);
                const bool found = match(part.items[0], at, [](size_t) { return true; });
                _origin = origin;
                if (found == (part.kind == Part::Ahead) && then(at)) return true;
                _groups = saved;
                return false;
            }
            case Part::BackReference: {
                const auto [begin, end] = _groups[part.group];
                // A group that has matched nothing yet fails the reference, as in the standard library.
                if (begin == std::string::npos) return false;
                const size_t length = end - begin;
                return at + length <= _name.size() && _name.compare(at, length, _name, begin, length) == 0 &&
                       then(at + length);
            }
        }
        return false;
    }

    // Counts a step of work; false once the match has run past one of its bounds.
    bool spend() {
        if (!_exhausted && ++_work > _workAllowed) _exhausted = true;
        return !_exhausted;
    }

    bool wordAt(size_t at) const {
        return at < _name.size() && isWordByte(static_cast<unsigned char>(_name[at]));
    }

    bool sequence(const Part& part, size_t item, size_t at, const Then& then) {
        if (item == part.items.size()) return then(at);
        return match(part.items[item], at, [&](size_t end) { return sequence(part, item + 1, end, then); });
    }

    bool repeat(const Part& part, int count, size_t at, const Then& then) {
        if (count == 0 && _parts[part.items[0]].kind == Part::Bytes) return repeatBytes(part, at, then);
        const auto again = [&](size_t end) {
            // Past the minimum, a round that takes nothing ends the loop instead of spinning; it still
            // counts (for the groups it set), as in the standard library.
            if (count >= part.min && end == at) return then(end);
            return repeat(part, count + 1, end, then);
        };
        if (count < part.min) return match(part.items[0], at, again);
        if (part.max >= 0 && count >= part.max) return then(at);
        if (part.greedy) return match(part.items[0], at, again) || then(at);
        return then(at) || match(part.items[0], at, again);
    }

    // A repeated byte class takes one byte a round and sets no group, so rather than recursing once per
    // round it walks the name in a loop. Each byte it looks at is a step of work, so a walk over a long
    // name costs what it takes, however often a backtracking caller starts it again.
    bool repeatBytes(const Part& part, size_t at, const Then& then) {
        const ByteSet& bytes = _parts[part.items[0]].bytes;
        size_t most = _name.size() - at;
        if (part.max >= 0) most = std::min(most, static_cast<size_t>(part.max));
        const size_t least = static_cast<size_t>(part.min);
        const auto takes = [&](size_t round) { return bytes[static_cast<unsigned char>(_name[at + round])]; };
        if (!part.greedy) {
            // Fewest rounds first: a round looks at one more byte and tries the rest once.
            for (size_t rounds = 0;; ++rounds) {
                if (rounds >= least && then(at + rounds)) return true;
                if (rounds == most || !takes(rounds) || !spend()) return false;
            }
        }
        // Most rounds first: the bytes looked at pay for the tries from each end point too.
        size_t rounds = 0;
        while (rounds < most && takes(rounds)) {
            if (!spend()) return false;
            ++rounds;
        }
        for (size_t i = least; i <= rounds && !_exhausted; ++i) {
            if (then(at + rounds - (i - least))) return true;
        }
        return false;
    }

    const std::vector<Part>& _parts;
    const std::string& _name;
    std::vector<std::pair<size_t, size_t>> _groups;
    size_t _origin = 0;
    int _depth = 0;
    uint64_t _work = 0;
    const uint64_t _workAllowed;
    bool _exhausted = false;
};

}  // namespace

NamePattern::NamePattern() = default;
NamePattern::~NamePattern() = default;

bool NamePattern::compile(const std::string& text, std::string& error) {
    _parts.clear();
    Parser parser(text, _parts);
    _root = parser.parse();
    _groupCount = parser.groupCount();
    if (_root < 0) {
        _parts.clear();
        error = parser.error();
        return false;
    }
    return true;
}

NamePattern::Match NamePattern::match(const std::string& name) const {
    if (_root < 0) return Match::No;
    Matcher matcher(_parts, name, _groupCount);
    const bool found = matcher.match(_root, 0, [&](size_t end) { return end == name.size(); });
    // Past a bound even a success is no answer: a lookahead that gave up may have let the rest through.
    if (matcher.exhausted()) return Match::OutOfBudget;
    return found ? Match::Yes : Match::No;
}

}  // namespace fern
