#include "host/input/TextUnits.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace host {

namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// Typing a letter into a long text should not convert the whole text there and back: well-formed UTF-8
// is counted by ICU without a copy and edited in place.

// The UTF-16 length of `utf8` (a bad sequence counts as one replacement character) and whether it is well
// formed; false when it is too long to count.
bool countUnits(const std::string& utf8, std::size_t& units, bool& wellFormed) {
    if (utf8.size() > INT32_MAX) return false;
    int32_t length = 0;
    int32_t substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()),
                         kReplacementCharacter, &substitutions, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    units = static_cast<std::size_t>(length);
    wellFormed = substitutions == 0;
    return true;
}

// The byte where unit `index` (at most `units`) of well-formed UTF-8 begins, walked from the nearer end;
// false when it lies inside a pair of units.
bool byteOfUnit(const std::string& utf8, std::size_t units, std::size_t index, std::size_t& byte) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    // Four-byte sequences make pairs; every other sequence is one unit.
    auto width = [](unsigned char lead) -> std::size_t { return lead >= 0xF0 ? 2 : 1; };
    if (index <= units - index) {
        std::size_t at = 0;
        for (std::size_t unit = 0; unit < index;) {
            const unsigned char lead = bytes[at];
            unit += width(lead);
            if (unit > index) return false;
            at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        byte = at;
        return true;
    }
    std::size_t at = utf8.size();
    for (std::size_t unit = units; unit > index;) {
        --at;
        while ((bytes[at] & 0xC0) == 0x80) --at;
        const std::size_t taken = width(bytes[at]);
        if (unit - index < taken) return false;
        unit -= taken;
    }
    byte = at;
    return true;
}

}  // namespace

std::u16string toUtf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    // Never more UTF-16 units than UTF-8 bytes.
    std::u16string out(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), kReplacementCharacter, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string toUtf8(const std::u16string& utf16) {
    if (utf16.empty()) return {};
    // At most three bytes per unit (a pair of units makes four).
    std::string out(utf16.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                       static_cast<int32_t>(utf16.size()), kReplacementCharacter, nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::size_t utf16Length(const std::string& utf8) {
    std::size_t units = 0;
    bool wellFormed = false;
    if (countUnits(utf8, units, wellFormed)) return units;
    return toUtf16(utf8).size();
}

std::string replacingCharactersInRange(const std::string& utf8, Range range, const std::string& replacement) {
    std::size_t units = 0;
    std::size_t replacingUnits = 0;
    bool wellFormed = false;
    bool replacementWellFormed = false;
    if (countUnits(utf8, units, wellFormed) && wellFormed &&
        countUnits(replacement, replacingUnits, replacementWellFormed) && replacementWellFormed) {
        const std::size_t start = std::min(range.location, units);
        const std::size_t end = start + std::min(range.length, units - start);
        std::size_t startByte = 0;
        std::size_t endByte = 0;
        if (byteOfUnit(utf8, units, start, startByte) && byteOfUnit(utf8, units, end, endByte)) {
            std::string out;
            out.reserve(utf8.size() - (endByte - startByte) + replacement.size());
            out.append(utf8, 0, startByte).append(replacement).append(utf8, endByte);
            return out;
        }
    }
    std::u16string text = toUtf16(utf8);
    const std::size_t start = std::min(range.location, text.size());
    const std::size_t count = std::min(range.length, text.size() - start);
    text.replace(start, count, toUtf16(replacement));
    return toUtf8(text);
}

Range rangeOfComposedCharacterSequenceAtIndex(const std::u16string& text, std::size_t index) {
    if (index >= text.size()) return {text.size(), 0};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> characters(
        ubrk_open(UBRK_CHARACTER, nullptr, text.data(), static_cast<int32_t>(text.size()), &status));
    if (U_FAILURE(status) || !characters) {
        // Without break data a surrogate pair still stays whole.
        std::size_t start = index;
        if (start > 0 && (text[start] & 0xFC00) == 0xDC00 && (text[start - 1] & 0xFC00) == 0xD800) --start;
        std::size_t end = index + 1;
        if ((text[index] & 0xFC00) == 0xD800 && end < text.size() && (text[end] & 0xFC00) == 0xDC00) ++end;
        return {start, end - start};
    }
    // From the end back: ICU moves an offset inside a surrogate pair to the pair's start first.
    const int32_t end = ubrk_following(characters.get(), static_cast<int32_t>(index));
    const int32_t start = ubrk_preceding(characters.get(), end);
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

}  // namespace host
