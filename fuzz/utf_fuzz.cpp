// UTF-8 conversions: any bytes convert or stop with a reason without writing past the target, the
// strict conversions agree with each other and with validation, and what converts encodes back to the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/StringUtils.h"
#include "base/UtfConvert.h"

namespace {

std::string utf8Of(const std::u32string& codePoints) {
    std::string text;
    for (char32_t c : codePoints) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const uint8_t* source = data;
    const bool legal = fern::isLegalUtf8String(&source, data + size);
    for (int length = 1; length <= 4 && static_cast<size_t>(length) <= size; ++length) {
        fern::isLegalUtf8(data, length);
    }

    // Targets exactly as long as the conversions may use (never empty, so never null), so the sanitizer
    // sees any write beyond.
    const size_t room = size ? size : 1;
    std::vector<char> bytes(room);
    void* cursor = bytes.data();
    size_t errorOffset = 0;
    fern_fuzz::check(fern::utfConvert(1, text, &cursor, &errorOffset) == legal, "width 1 validates");

    std::vector<char16_t> units(room);
    cursor = units.data();
    const bool toUtf16 = fern::utfConvert(2, text, &cursor, &errorOffset);
    const size_t unitCount = static_cast<char16_t*>(cursor) - units.data();

    std::vector<char32_t> codePoints(room);
    cursor = codePoints.data();
    const bool toUtf32 = fern::utfConvert(4, text, &cursor, &errorOffset);
    const size_t codePointCount = static_cast<char32_t*>(cursor) - codePoints.data();
    fern_fuzz::check(toUtf16 == legal && toUtf32 == legal, "strict conversions agree with validation");

    if (legal) {
        size_t supplementary = 0;
        for (size_t i = 0; i < codePointCount; ++i) supplementary += codePoints[i] > 0xFFFF;
        fern_fuzz::check(unitCount == codePointCount + supplementary, "surrogate pairs");
        codePoints.resize(codePointCount);
        fern_fuzz::check(utf8Of(std::u32string(codePoints.begin(), codePoints.end())) == text,
                         "code points encode back");
    }

    std::u16string converted;
    if (fern::utf8ToUtf16(text, converted)) {
        fern_fuzz::check(legal && converted.size() <= unitCount, "utf8ToUtf16 stops at U+0000 only");
        for (char16_t unit : converted) {
            fern::isUnicodeSpace(unit);
            fern::isCJKUnicode(unit);
        }
    }

    // Lenient conversion into a target of half the room: it stops for room, never writes past it.
    std::vector<char16_t> half(size / 2);
    source = data;
    char16_t* target = half.data();
    fern::convertUtf8ToUtf16(&source, data + size, &target, half.data() + half.size(),
                             fern::ConversionMode::LENIENT);
    fern_fuzz::check(source >= data && source <= data + size && target <= half.data() + half.size(),
                     "lenient conversion stays in bounds");
    return 0;
}
