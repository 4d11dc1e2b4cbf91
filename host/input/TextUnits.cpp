#include "host/input/TextUnits.h"

#include <unicode/ubrk.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>

namespace host {

namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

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
    return toUtf16(utf8).size();
}

std::string replacingCharactersInRange(const std::string& utf8, Range range, const std::string& replacement) {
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
