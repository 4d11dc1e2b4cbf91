/*
 * Turns Base64 text into bytes by collecting six bits per character and writing three bytes for
 * every four characters. Characters outside the alphabet are skipped, and the first '=' ends the
 * input, leaving the characters of the last group to be handled after the loop. The allocating
 * variant sizes a buffer from the input length and runs the same decoder into it.
 */
#include "base/Base64.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fern {

namespace {

// -1 for anything outside the alphabet.
int sextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                 unsigned int* outputLength) {
    unsigned int accumulator = 0;
    int pending = 0;
    unsigned int written = 0;
    bool padded = false;

    for (unsigned int i = 0; i < inputLength; ++i) {
        if (input[i] == '=') {
            padded = true;
            break;
        }
        const int sextet = sextetOf(input[i]);
        if (sextet < 0) continue;
        // "TWFu" brings in 19, 22, 5 and 46, which make 0x4D616E, written as the three bytes of
        // "Man".
        accumulator = (accumulator << 6) | static_cast<unsigned int>(sextet);
        if (++pending == 4) {
            output[written++] = (accumulator >> 16) & 0xFF;
            output[written++] = (accumulator >> 8) & 0xFF;
            output[written++] = accumulator & 0xFF;
            accumulator = 0;
            pending = 0;
        }
    }

    if (padded) {
        if (pending == 3) {
            // Three characters hold 18 bits; the shift lines them up as if a fourth had come.
            // "TWE=" becomes 0x4D6100, and its top two bytes are "Ma".
            accumulator <<= 6;
            output[written++] = (accumulator >> 16) & 0xFF;
            output[written++] = (accumulator >> 8) & 0xFF;
        } else if (pending == 2) {
            // Two characters hold 12 bits, of which the low four are filler: "TQ==" gives 0x4D0,
            // hence 0x4D, "M".
            output[written++] = (accumulator >> 4) & 0xFF;
        } else if (pending == 1) {
            std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
            *outputLength = written;
            return 1;
        }
    }

    *outputLength = written;
    return 0;
}

int base64DecodeAlloc(const unsigned char* input, unsigned int inputLength, unsigned char** out) {
    *out = nullptr;
    // Integer arithmetic: a float product rounds below the needed size for very long input.
    const uint64_t capacity = uint64_t(inputLength) * 3 / 4 + 1;
    // The extra byte in the capacity keeps the request above zero for empty input, which then
    // yields a non-null buffer and length 0.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (!buffer) return 0;

    unsigned int decoded = 0;
    if (base64Decode(input, inputLength, buffer, &decoded) != 0) {
        std::printf("Base64Utils: error decoding");
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(decoded);
}

}  // namespace fern
