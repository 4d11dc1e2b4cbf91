#pragma once

#include <cstddef>
#include <string>

namespace host {

// A stretch of a platform string: a start and a length, both in UTF-16 units.
struct Range {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const Range& other) const { return location == other.location && length == other.length; }
};

// The platform's strings count and index in UTF-16 units; these helpers let UTF-8 text be handled that
// way. Ill-formed UTF-8 reads as U+FFFD for each bad sequence.
std::u16string toUtf16(const std::string& utf8);
std::string toUtf8(const std::u16string& utf16);
std::size_t utf16Length(const std::string& utf8);

// The text with the units of `range` replaced; a range past the end is clipped to the text.
std::string replacingCharactersInRange(const std::string& utf8, Range range, const std::string& replacement);

// The whole user-perceived character (a surrogate pair, a base with its combining marks, an emoji
// sequence) that holds the unit at `index`; an index at or past the end gives an empty range there.
Range rangeOfComposedCharacterSequenceAtIndex(const std::u16string& text, std::size_t index);

}  // namespace host
