#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fern {

enum class ConversionResult {
    OK,
    SOURCE_EXHAUSTED,  // a sequence is cut off by the end of the input
    TARGET_EXHAUSTED,  // no room for the next unit; the source stops before its sequence
    SOURCE_ILLEGAL,
};

enum class ConversionMode {
    STRICT,   // an ill-formed sequence stops the conversion
    LENIENT,  // an ill-formed sequence becomes U+FFFD and the conversion goes on
};

// Whether the length bytes form exactly one well-formed UTF-8 sequence (no overlongs, surrogates or
// values above U+10FFFF).
bool isLegalUtf8(const uint8_t* source, int length);
// Whether everything up to sourceEnd is well-formed; on failure *source points at the bad sequence.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd);

// The cursors advance past what was converted; on failure *sourceStart points at the sequence that
// stopped the conversion.
ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionMode mode);
ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionMode mode);

// Converts utf8 to units of width 1 (validated copy), 2 (UTF-16) or 4 (UTF-32) at *cursor, strictly.
// The cursor must have room for utf8.size() units and is advanced past the written ones; on failure
// errorOffset (when given) receives the byte offset where the input stopped.
bool utfConvert(int width, const std::string& utf8, void** cursor, size_t* errorOffset);

}  // namespace fern
