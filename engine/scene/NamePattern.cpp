#include "scene/NamePattern.h"

#include <algorithm>
#include <bitset>
#include <climits>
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

// Parentheses nested deeper are refused: parsing recurses once per level.
constexpr int kMaximumNesting = 250;
// The matcher keeps what it would come back to on stacks of its own on the heap, so neither the name's
// length nor the pattern's shape reaches the call stack. Work done in all (parts entered and bytes looked
// at by a repeated class or a back reference) ends a match as no match once past its bound: backtracking
// that tries exponentially many ways does, as (a*)*b does, and so does walking a long name again from each
// byte, as .*?(?=.*)z does. The work allowed grows with the name: any pattern may walk its name and back a
// few times (.*a walks it once and backs over it once), however long the name, while work that grows
// faster than the name still ends at the bound.
constexpr uint64_t kMaximumWork = 250000;
constexpr uint64_t kWorkPerNameByte = 8;
// What a match keeps to come back to grows with the work done: a repeated group keeps a hundred bytes or
// more a round. This much is enough for (a|b)* over a name of 200 kilobytes; past it the match ends as no
// match too.
constexpr size_t kMaximumStateBytes = size_t(32) << 20;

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
        return _error.empty() ? root : -1;
    }

    int groupCount() const { return _groupCount; }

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

    // Any count the repetition's integer holds: its rounds are work, which the match's budget bounds.
    bool count(int& value) {
        if (!(peek() >= '0' && peek() <= '9')) return false;
        value = 0;
        while (peek() >= '0' && peek() <= '9') {
            const int digit = _text[_at++] - '0';
            if (value > (INT_MAX - digit) / 10) {
                fail("repetition count too large");
                return false;
            }
            value = value * 10 + digit;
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

// Matches by backtracking without recursing. Entering a part either takes bytes and goes on with what is
// left after it (its continuation, a frame), or fails and goes back to the latest choice still open. A
// choice point holds what to try next from where it was made, with the heights of the frame and saved-group
// stacks then, so that going back to it drops what was built since and puts back the groups set since.
// Frames are built once and only read after, so choices made later may share them.
class Matcher {
public:
    Matcher(const std::vector<Part>& parts, const std::string& name, int groupCount)
        : _parts(parts),
          _name(name),
          _groups(groupCount + 1, {std::string::npos, std::string::npos}),
          _workAllowed(kMaximumWork + kWorkPerNameByte * name.size()) {}

    NamePattern::Match run(int root) {
        Step step = enter(root, 0, kWhole);
        for (;;) {
            switch (step) {
                case Step::Enter:
                    step = enter(_enter, _at, _then);
                    break;
                case Step::GoOn:
                    step = after(_then, _at);
                    break;
                case Step::Back:
                    step = back();
                    break;
                case Step::Found:
                    return NamePattern::Match::Yes;
                case Step::Missed:
                    return NamePattern::Match::No;
                case Step::Exhausted:
                    return NamePattern::Match::OutOfBudget;
            }
        }
    }

private:
    // What the loop does next: enter part `_enter` at `_at` with continuation `_then`, go on with `_then` at
    // `_at`, go back to the latest choice, or stop.
    enum class Step { Enter, GoOn, Back, Found, Missed, Exhausted };

    // The continuation of the whole pattern: the name must end there.
    static constexpr int kWhole = -1;

    // What is left to match after a part, by the kind of the part that made it: the items of a sequence from
    // `count` on; a group to close that began at `at`; round `count` of a repetition that began at `at`
    // ended; a lookahead whose choice point is at `count` succeeded. `then` is what follows.
    struct Frame {
        int part;
        int then;
        size_t count;
        size_t at;
    };

    enum class Retry : uint8_t {
        Alternative,  // item `next` of a choice, at `at`
        LeaveRepeat,  // a greedy repetition ends at `at`
        NextRound,    // a lazy repetition takes round `next`, at `at`
        Shorter,      // a greedy repeated class ends at `at`, then one byte earlier down to `next`
        Longer,       // a lazy repeated class that began at `at` takes one more than its `next` rounds
        Lookahead,    // the lookahead at `at` found nothing; `next` is the start the text had outside it
    };
    struct Choice {
        Retry retry;
        int part;
        int then;
        uint32_t frames;
        uint32_t saved;
        size_t at;
        size_t next;
    };

    struct SavedGroup {
        int group;
        std::pair<size_t, size_t> span;
    };
    // The bound on the state kept holds the stacks' heights, which a choice keeps, within 32 bits.
    static_assert(4 * kMaximumStateBytes / sizeof(SavedGroup) < UINT32_MAX);

    Step enter(int index, size_t at, int then) {
        if (!spend(1) || keepsTooMuch()) return Step::Exhausted;
        const Part& part = _parts[index];
        switch (part.kind) {
            case Part::Bytes:
                if (at >= _name.size() || !part.bytes[static_cast<unsigned char>(_name[at])])
                    return Step::Back;
                return goOn(at + 1, then);
            case Part::Sequence:
                if (part.items.empty()) return goOn(at, then);
                return enterItem(index, 0, at, then);
            case Part::Choice:
                if (part.items.size() > 1) pushChoice(Retry::Alternative, index, then, at, 1);
                return enterPart(part.items[0], at, then);
            case Part::Group:
                if (part.group != 0) then = pushFrame(index, then, 0, at);
                return enterPart(part.items[0], at, then);
            case Part::Repeat:
                return repeat(index, 0, at, then);
            case Part::Start:
                return at == _origin ? goOn(at, then) : Step::Back;
            case Part::End:
                return at == _name.size() ? goOn(at, then) : Step::Back;
            case Part::WordBoundary:
            case Part::NotWordBoundary: {
                const bool boundary = (at > _origin && wordAt(at - 1)) != wordAt(at);
                return boundary == (part.kind == Part::WordBoundary) ? goOn(at, then) : Step::Back;
            }
            case Part::Ahead:
            case Part::NotAhead: {
                // As the standard library does, the text seen inside a lookahead begins where it stands.
                const size_t choice = _choices.size();
                pushChoice(Retry::Lookahead, index, then, at, _origin);
                _origin = at;
                return enterPart(part.items[0], at, pushFrame(index, then, choice, at));
            }
            case Part::BackReference: {
                const auto [begin, end] = _groups[part.group];
                // A group that has matched nothing yet fails the reference, as in the standard library.
                if (begin == std::string::npos) return Step::Back;
                const size_t length = end - begin;
                if (at + length > _name.size()) return Step::Back;
                if (!spend(length)) return Step::Exhausted;
                if (_name.compare(at, length, _name, begin, length) != 0) return Step::Back;
                return goOn(at + length, then);
            }
        }
        return Step::Back;
    }

    // Goes on with continuation `then` after a part ended at `at`.
    Step after(int then, size_t at) {
        if (then == kWhole) return at == _name.size() ? Step::Found : Step::Back;
        const Frame frame = _frames[static_cast<size_t>(then)];
        const Part& part = _parts[frame.part];
        switch (part.kind) {
            case Part::Sequence:
                return enterItem(frame.part, frame.count, at, frame.then);
            case Part::Group:
                _saved.push_back({part.group, _groups[part.group]});
                _groups[part.group] = {frame.at, at};
                return goOn(at, frame.then);
            case Part::Repeat:
                // Past the minimum, a round that takes nothing ends the loop instead of spinning; it still
                // counts (for the groups it set), as in the standard library.
                if (frame.count >= static_cast<size_t>(part.min) && at == frame.at)
                    return goOn(at, frame.then);
                return repeat(frame.part, frame.count + 1, at, frame.then);
            case Part::Ahead:
            case Part::NotAhead: {
                // The first way the lookahead matches is the only one: the choices made inside it go, while
                // the groups it set stay until the match goes back past it.
                const Choice lookahead = _choices[frame.count];
                _choices.resize(frame.count);
                _origin = lookahead.next;
                if (part.kind == Part::NotAhead) return Step::Back;
                return goOn(lookahead.at, lookahead.then);
            }
            default:
                return Step::Back;
        }
    }

    // Takes up the latest choice still open, with the frames and groups as they were when it was made.
    Step back() {
        if (_choices.empty()) return Step::Missed;
        Choice& choice = _choices.back();
        _frames.resize(choice.frames);
        while (_saved.size() > choice.saved) {
            _groups[_saved.back().group] = _saved.back().span;
            _saved.pop_back();
        }
        const Choice taken = choice;
        const Part& part = _parts[taken.part];
        switch (taken.retry) {
            case Retry::Alternative:
                if (taken.next + 1 < part.items.size()) {
                    ++choice.next;
                } else {
                    _choices.pop_back();
                }
                return enterPart(part.items[taken.next], taken.at, taken.then);
            case Retry::LeaveRepeat:
                _choices.pop_back();
                return goOn(taken.at, taken.then);
            case Retry::NextRound:
                _choices.pop_back();
                return enterPart(part.items[0], taken.at,
                                 pushFrame(taken.part, taken.then, taken.next, taken.at));
            case Retry::Shorter:
                if (taken.at > taken.next) {
                    --choice.at;
                } else {
                    _choices.pop_back();
                }
                return goOn(taken.at, taken.then);
            case Retry::Longer: {
                _choices.pop_back();
                if (!spend(1)) return Step::Exhausted;
                return takeRounds(taken.part, taken.at, taken.next + 1, taken.then);
            }
            case Retry::Lookahead:
                _choices.pop_back();
                _origin = taken.next;
                if (part.kind == Part::Ahead) return Step::Back;
                return goOn(taken.at, taken.then);
        }
        return Step::Back;
    }

    Step enterPart(int index, size_t at, int then) {
        _enter = index;
        _at = at;
        _then = then;
        return Step::Enter;
    }

    Step goOn(size_t at, int then) {
        _at = at;
        _then = then;
        return Step::GoOn;
    }

    // Item `item` of sequence `index`, and the rest after it.
    Step enterItem(int index, size_t item, size_t at, int then) {
        const Part& part = _parts[index];
        if (item + 1 < part.items.size()) then = pushFrame(index, then, item + 1, at);
        return enterPart(part.items[item], at, then);
    }

    // Round `count` of repetition `index`, at `at`.
    Step repeat(int index, size_t count, size_t at, int then) {
        const Part& part = _parts[index];
        if (count == 0 && _parts[part.items[0]].kind == Part::Bytes) return repeatBytes(index, at, then);
        if (count < static_cast<size_t>(part.min))
            return enterPart(part.items[0], at, pushFrame(index, then, count, at));
        if (part.max >= 0 && count >= static_cast<size_t>(part.max)) return goOn(at, then);
        if (part.greedy) {
            pushChoice(Retry::LeaveRepeat, index, then, at, 0);
            return enterPart(part.items[0], at, pushFrame(index, then, count, at));
        }
        pushChoice(Retry::NextRound, index, then, at, count);
        return goOn(at, then);
    }

    // A repeated byte class takes one byte a round and sets no group, so rather than a frame a round it
    // walks the name, and one choice point stands for every end it can still try. Each byte it looks at is
    // a step of work, so a walk over a long name costs what it takes, however often a backtracking caller
    // starts it again.
    Step repeatBytes(int index, size_t at, int then) {
        const Part& part = _parts[index];
        const size_t least = static_cast<size_t>(part.min);
        if (!part.greedy) {
            // Fewest rounds first: a round looks at one more byte and tries the rest once.
            size_t rounds = 0;
            for (; rounds < least; ++rounds) {
                if (!takesAnother(index, at, rounds)) return Step::Back;
                if (!spend(1)) return Step::Exhausted;
            }
            return takeRounds(index, at, rounds, then);
        }
        // Most rounds first: the bytes looked at pay for the tries from each end point too. The walk stops
        // where the work allowed would run out, so that a long name costs no more than the match may.
        const size_t limit = static_cast<size_t>(std::min<uint64_t>(SIZE_MAX, _workAllowed - _work + 1));
        const size_t rounds = roundsFrom(index, at, limit);
        if (!spend(rounds)) return Step::Exhausted;
        if (rounds < least) return Step::Back;
        if (rounds > least) pushChoice(Retry::Shorter, index, then, at + rounds - 1, at + least);
        return goOn(at + rounds, then);
    }

    // A lazy repeated class that began at `at` goes on after `rounds` rounds, and may take one more later.
    Step takeRounds(int index, size_t at, size_t rounds, int then) {
        if (takesAnother(index, at, rounds)) pushChoice(Retry::Longer, index, then, at, rounds);
        return goOn(at + rounds, then);
    }

    // Whether repeated class `index`, begun at `at`, can take a round after `rounds` of them.
    bool takesAnother(int index, size_t at, size_t rounds) const {
        const int max = _parts[index].max;
        return (max < 0 || rounds < static_cast<size_t>(max)) && roundsFrom(index, at + rounds, 1) == 1;
    }

    // How many rounds repeated class `index` can take from `at` on, up to `limit` of them and its maximum.
    size_t roundsFrom(int index, size_t at, size_t limit) const {
        const Part& part = _parts[index];
        const ByteSet& bytes = _parts[part.items[0]].bytes;
        size_t most = std::min(limit, _name.size() - at);
        if (part.max >= 0) most = std::min(most, static_cast<size_t>(part.max));
        size_t rounds = 0;
        while (rounds < most && bytes[static_cast<unsigned char>(_name[at + rounds])]) ++rounds;
        return rounds;
    }

    int pushFrame(int part, int then, size_t count, size_t at) {
        _frames.push_back({part, then, count, at});
        return static_cast<int>(_frames.size()) - 1;
    }

    void pushChoice(Retry retry, int part, int then, size_t at, size_t next) {
        _choices.push_back({retry, part, then, static_cast<uint32_t>(_frames.size()),
                            static_cast<uint32_t>(_saved.size()), at, next});
    }

    // Counts steps of work; false once the match has run past the work allowed.
    bool spend(uint64_t steps) {
        _work += steps;
        return _work <= _workAllowed;
    }

    // Whether the match keeps more to come back to than it may. Asked as each part is entered: between two
    // entries the stacks grow by no more than they already hold.
    bool keepsTooMuch() const {
        return _frames.size() * sizeof(Frame) + _choices.size() * sizeof(Choice) +
                   _saved.size() * sizeof(SavedGroup) >
               kMaximumStateBytes;
    }

    bool wordAt(size_t at) const {
        return at < _name.size() && isWordByte(static_cast<unsigned char>(_name[at]));
    }

    const std::vector<Part>& _parts;
    const std::string& _name;
    std::vector<std::pair<size_t, size_t>> _groups;
    std::vector<Frame> _frames;
    std::vector<Choice> _choices;
    std::vector<SavedGroup> _saved;
    int _enter = 0;
    size_t _at = 0;
    int _then = kWhole;
    size_t _origin = 0;
    uint64_t _work = 0;
    const uint64_t _workAllowed;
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
    return Matcher(_parts, name, _groupCount).run(_root);
}

}  // namespace fern
