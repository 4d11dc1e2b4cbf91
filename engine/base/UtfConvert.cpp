/*
 * Checks UTF-8 and converts it to UTF-16 or UTF-32, with decodeSequence as the single judge of
 * what is well formed. convertUtf8 decodes one sequence at a time, makes sure the output has room,
 * then writes it and moves on. The public converters expose that loop with its resumable pointers,
 * while utfConvert handles a whole string strictly and reports where it failed.
 */
#include "base/UtfConvert.h"

#include <cstring>

namespace fern {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedSequence {
    // TRUNCATED means the input ended inside a sequence that was valid so far, so more bytes could
    // still complete it.
    enum class Status { VALID, ILLEGAL, TRUNCATED } status;
    // For ILLEGAL, the length of the longest prefix that could have begun a valid sequence (at least 1).
    int length;
    char32_t codePoint;
};

// Needs at least one byte to read. The lead byte gives the length and top bits, and each later
// byte adds six: E2 82 AC goes 0x2, 0x82, 0x20AC.
DecodedSequence decodeSequence(const uint8_t* source, const uint8_t* sourceEnd) {
    const uint8_t lead = source[0];
    if (lead < 0x80) return {DecodedSequence::Status::VALID, 1, lead};

    int length;
    char32_t codePoint;
    // The allowed range of the second byte excludes overlongs, surrogates and values above U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        // Examples of what the narrowed ranges reject: E0 9F BF would be U+07FF in three bytes, ED
        // A0 80 the surrogate U+D800, and F4 90 80 80 the value 0x110000.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Stray continuation bytes (80 to BF), C0 and C1, and F5 upwards cannot begin a sequence.
        return {DecodedSequence::Status::ILLEGAL, 1, 0};
    }

    for (int i = 1; i < length; ++i) {
        if (source + i == sourceEnd) return {DecodedSequence::Status::TRUNCATED, i, 0};
        const uint8_t byte = source[i];
        // The offending byte is not counted, so it is decoded afresh: in E2 41 only E2 is illegal
        // and the 41 survives as "A".
        if (byte < low || byte > high) return {DecodedSequence::Status::ILLEGAL, i, 0};
        // Only the second byte has a special range; later ones take any continuation byte.
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {DecodedSequence::Status::VALID, length, codePoint};
}

template <typename Unit>
int unitsFor(char32_t codePoint);

template <>
int unitsFor<char16_t>(char32_t codePoint) {
    return codePoint >= 0x10000 ? 2 : 1;
}

template <>
int unitsFor<char32_t>(char32_t) {
    return 1;
}

void writeUnits(char16_t*& target, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give the pair
        // D83D DE00.
        codePoint -= 0x10000;
        *target++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *target++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        *target++ = static_cast<char16_t>(codePoint);
    }
}

void writeUnits(char32_t*& target, char32_t codePoint) {
    *target++ = codePoint;
}

template <typename Unit>
ConversionResult convertUtf8(const uint8_t** sourceStart, const uint8_t* sourceEnd, Unit** targetStart,
                             Unit* targetEnd, ConversionMode mode) {
    const uint8_t* source = *sourceStart;
    Unit* target = *targetStart;
    ConversionResult result = ConversionResult::OK;

    while (source < sourceEnd) {
        DecodedSequence sequence = decodeSequence(source, sourceEnd);
        // Ends the loop in either mode, with the source left at the unfinished sequence so that a
        // caller can retry with more bytes.
        if (sequence.status == DecodedSequence::Status::TRUNCATED) {
            result = ConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (sequence.status == DecodedSequence::Status::ILLEGAL) {
            if (mode == ConversionMode::STRICT) {
                result = ConversionResult::SOURCE_ILLEGAL;
                break;
            }
            sequence.codePoint = kReplacementCharacter;
        }
        // Checked before anything is written, so a surrogate pair is never split and the source
        // still points at the sequence that did not fit.
        if (targetEnd - target < unitsFor<Unit>(sequence.codePoint)) {
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        writeUnits(target, sequence.codePoint);
        source += sequence.length;
    }

    *sourceStart = source;
    *targetStart = target;
    return result;
}

template <typename Unit>
bool convertInto(const std::string& utf8, void** cursor, size_t* errorOffset) {
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(utf8.data());
    const uint8_t* source = begin;
    Unit* target = static_cast<Unit*>(*cursor);
    // The caller must provide room for one unit per input byte. That always suffices, as no
    // sequence yields more units than it has bytes.
    ConversionResult result =
        convertUtf8(&source, begin + utf8.size(), &target, target + utf8.size(), ConversionMode::STRICT);
    if (result != ConversionResult::OK) {
        if (errorOffset) *errorOffset = source - begin;
        return false;
    }
    *cursor = target;
    return true;
}

}  // namespace

// The sequence must fill the length exactly: C3 A9 with length 2 passes, but 41 41 does not, since
// its first sequence is one byte long.
bool isLegalUtf8(const uint8_t* source, int length) {
    if (length < 1 || length > 4) return false;
    DecodedSequence sequence = decodeSequence(source, source + length);
    return sequence.status == DecodedSequence::Status::VALID && sequence.length == length;
}

// On failure the source pointer rests on the first bad sequence; one cut off by the end counts as
// bad.
bool isLegalUtf8String(const uint8_t** source, const uint8_t* sourceEnd) {
    while (*source < sourceEnd) {
        DecodedSequence sequence = decodeSequence(*source, sourceEnd);
        if (sequence.status != DecodedSequence::Status::VALID) return false;
        *source += sequence.length;
    }
    return true;
}

ConversionResult convertUtf8ToUtf16(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd, ConversionMode mode) {
    return convertUtf8(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd, ConversionMode mode) {
    return convertUtf8(sourceStart, sourceEnd, targetStart, targetEnd, mode);
}

// The width is the size of an output unit in bytes. The cursor moves past the output only on
// success, and no terminator is written. An unsupported width returns false without setting
// errorOffset.
bool utfConvert(int width, const std::string& utf8, void** cursor, size_t* errorOffset) {
    switch (width) {
        case 1: {
            const uint8_t* begin = reinterpret_cast<const uint8_t*>(utf8.data());
            const uint8_t* source = begin;
            if (!isLegalUtf8String(&source, begin + utf8.size())) {
                if (errorOffset) *errorOffset = source - begin;
                return false;
            }
            std::memcpy(*cursor, utf8.data(), utf8.size());
            *cursor = static_cast<char*>(*cursor) + utf8.size();
            return true;
        }
        case 2:
            return convertInto<char16_t>(utf8, cursor, errorOffset);
        case 4:
            return convertInto<char32_t>(utf8, cursor, errorOffset);
        default:
            return false;
    }
}

}  // namespace fern
