#include "host/views/BoundedText.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace host {

namespace {

constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr UChar32 kZeroWidthJoiner = 0x200D;
// The canonical combining class of viramas, which join the consonants either side of them.
constexpr std::uint8_t kViramaClass = 9;

bool separatesParagraphs(UChar32 c) {
    return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(UChar32 c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// A tab takes room, up to the next tab stop.
bool takesNoRoom(UChar32 c) {
    if (c < 0x80) return isControl(c) && c != '\t';
    switch (u_charType(c)) {
        // Spacing marks too: most are narrow, some fonts give them no advance at all.
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_FORMAT_CHAR:
        case U_CONTROL_CHAR:
            return true;
        default:
            return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }
}

// Whether a character of grapheme-break kind `next` that takes room stays in the cluster of a place of
// kind `before`, by the rules that join two characters.
bool staysInCluster(int before, int next) {
    if (next == U_GCB_EXTEND || next == U_GCB_ZWJ || next == U_GCB_SPACING_MARK) return true;
    switch (before) {
        case U_GCB_PREPEND:
            return true;
        case U_GCB_L:
            return next == U_GCB_L || next == U_GCB_V || next == U_GCB_LV || next == U_GCB_LVT;
        case U_GCB_LV:
        case U_GCB_V:
            return next == U_GCB_V || next == U_GCB_T;
        case U_GCB_LVT:
        case U_GCB_T:
            return next == U_GCB_T;
        default:
            return false;
    }
}

}  // namespace

bool BoundedText::separatesSegments(std::int32_t c) {
    // They are all controls below the space: the rest need no look-up.
    return c < 0x20 && u_charDirection(c) == U_SEGMENT_SEPARATOR;
}

// Counts the places of the cluster being kept, to split it past its bound. What joins a place to the
// cluster before it is told more loosely than the grapheme rules tell it: a place after a joiner or a
// virama kept since the place before (emoji sequences, conjuncts) joins whatever it is. A place taken
// for joined that is not could only split a cluster past the bound, which real text never reaches.
class BoundedText::ClusterBound {
public:
    // `c`, which takes no room, is kept at the current place.
    void keep(UChar32 c) {
        const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        if (kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF) {
            end();
        } else if (c == kZeroWidthJoiner || u_getCombiningClass(c) == kViramaClass) {
            _joiner = true;
        }
    }
    // The cluster ends: a control or a paragraph's end.
    void end() {
        _places = 0;
        _joiner = false;
    }
    // Whether the place that `c` begins would make its cluster longer than the bound: it then begins one
    // of its own.
    bool splitsBefore(UChar32 c) {
        const int kind = c < 0x80 ? U_GCB_OTHER : u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
        const bool joins = _places > 0 && (_joiner || staysInCluster(_kind, kind));
        _kind = kind;
        _joiner = false;
        if (joins && _places < kPlacesInACluster) {
            ++_places;
            return false;
        }
        _places = 1;
        return joins;
    }

private:
    unsigned _places = 0;
    int _kind = U_GCB_OTHER;
    // A joiner or a virama was kept since the last place.
    bool _joiner = false;
};

// Counts what a place keeps of the characters that take no room. A megabyte of them after one letter is
// passed over without decoding each: once a full place passes over a character it passed over before,
// the text since may repeat, and as far as each byte equals the one a period before it, it does.
class BoundedText::PlaceBound {
public:
    // Whether one more character that takes no room is kept at this place.
    bool keepsAnother() {
        if (_kept == kKeptAtOnePlace) return false;
        ++_kept;
        return true;
    }
    void nextPlace() {
        _kept = 0;
        ++_place;
    }
    // `letter`, at bytes [begin, end), is passed over at this place, which is full: where the repeats of
    // what the place passed over since it last passed over `letter` end (`end` when there are none).
    std::int32_t passOver(UChar32 letter, const std::uint8_t* bytes, std::int32_t begin, std::int32_t end,
                          std::int32_t length) {
        Seen& seen = _seen[static_cast<std::uint32_t>(letter) % _seen.size()];
        const bool again = seen.place == _place && seen.letter == letter;
        const std::int32_t period = begin - seen.at;
        seen = {letter, _place, begin};
        if (!again) return end;
        std::int32_t same = begin;
        constexpr std::int32_t kBlock = 4096;
        while (length - same >= kBlock && std::memcmp(bytes + same, bytes + same - period, kBlock) == 0)
            same += kBlock;
        while (same < length && bytes[same] == bytes[same - period]) ++same;
        return std::max(end, begin + (same - begin) / period * period);
    }

private:
    // Where a letter was last passed over, and at which place, by the letter's low bits.
    struct Seen {
        UChar32 letter = 0;
        unsigned place = 0;
        std::int32_t at = 0;
    };
    unsigned _kept = 0;
    unsigned _place = 1;
    std::array<Seen, 256> _seen{};
};

BoundedText::BoundedText(std::string_view utf8, const Limits& limits) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    // As many characters as the places a box can show keep, at most.
    const std::size_t mostPlaces =
        limits.places > 0 ? limits.places
                          : limits.paragraphs * std::max<std::size_t>(limits.placesPerParagraph, 1);
    if (mostPlaces > 0)
        _text.reserve(std::min(utf8.size(), std::min(mostPlaces, utf8.size()) * (kKeptAtOnePlace + 1)));
    // Written a block at a time: a call per character would cost more than the character.
    std::array<char16_t, 256> block;
    std::size_t inBlock = 0;
    const auto write = [&](char16_t unit) {
        if (inBlock == block.size()) {
            _text.append(block.data(), inBlock);
            inBlock = 0;
        }
        block[inBlock++] = unit;
    };
    const auto written = [&] { return _text.size() + inBlock; };
    PlaceBound place;
    ClusterBound cluster;
    std::size_t places = 0;
    std::size_t paragraphPlaces = 0;
    // Set while the rest of a paragraph is passed over, past its limit.
    bool skipping = false;
    _paragraphs.push_back({});
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t begin = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) break;
        if (separatesParagraphs(c)) {
            if (c == '\r' && at < length && bytes[at] == '\n') ++at;
            _paragraphs.back().end = written();
            if (limits.paragraphs > 0 && _paragraphs.size() >= limits.paragraphs) {
                _leftOver = true;
                break;
            }
            _paragraphs.push_back({written(), written(), false});
            skipping = false;
            paragraphPlaces = 0;
            place.nextPlace();
            cluster.end();
            continue;
        }
        if (skipping) continue;
        if (takesNoRoom(c)) {
            if (!place.keepsAnother()) {
                at = place.passOver(c, bytes, begin, at, length);
                continue;
            }
            cluster.keep(c);
            if (isControl(c) && !separatesSegments(c)) c = kZeroWidthSpace;
        } else {
            const bool paragraphFull =
                limits.placesPerParagraph > 0 && paragraphPlaces == limits.placesPerParagraph;
            if (paragraphFull || (limits.places > 0 && places == limits.places)) {
                _paragraphs.back().cut = true;
                _leftOver = true;
                // Past the last paragraph asked for, no line follows to be found.
                const bool lastParagraph = limits.paragraphs > 0 && _paragraphs.size() >= limits.paragraphs;
                if (!paragraphFull || lastParagraph) break;
                skipping = true;
                continue;
            }
            ++places;
            ++paragraphPlaces;
            place.nextPlace();
            if (c == '\t') {
                cluster.end();
            } else if (cluster.splitsBefore(c)) {
                write(kZeroWidthSpace);
            }
        }
        if (U_IS_BMP(c)) {
            write(static_cast<char16_t>(c));
        } else {
            write(static_cast<char16_t>(U16_LEAD(c)));
            write(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    _text.append(block.data(), inBlock);
    _paragraphs.back().end = _text.size();
}

}  // namespace host
