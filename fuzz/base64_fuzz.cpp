// Base64 decoding: any text decodes or reports its error without writing past the output, and encoded
// bytes decode back to exactly themselves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/Base64.h"

namespace {

std::string encoded(const uint8_t* data, size_t size) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < size; i += 3) {
        uint32_t group = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < size) group |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size) group |= data[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += i + 1 < size ? alphabet[(group >> 6) & 63] : '=';
        text += i + 2 < size ? alphabet[group & 63] : '=';
        // Line breaks inside the text are skipped by the decoder.
        if (i % 57 == 54) text += "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const unsigned length = static_cast<unsigned>(size);
    // Exactly as large as the decoder may need: the sanitizer sees any write beyond.
    std::vector<unsigned char> output(size * 3 / 4 + 1);
    unsigned written = 0;
    fern::base64Decode(data, length, output.data(), &written);
    fern_fuzz::check(written <= output.size(), "decoded length fits");

    unsigned char* decoded = nullptr;
    const int decodedLength = fern::base64DecodeAlloc(data, length, &decoded);
    fern_fuzz::check(decoded || decodedLength == 0, "a length comes with its bytes");
    std::free(decoded);

    const std::string text = encoded(data, size);
    decoded = nullptr;
    const int roundTrip = fern::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<unsigned>(text.size()), &decoded);
    fern_fuzz::check(decoded && static_cast<size_t>(roundTrip) == size &&
                         (size == 0 || std::memcmp(decoded, data, size) == 0),
                     "encoded bytes decode back");
    std::free(decoded);
    return 0;
}
