#include "host/app/Log.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace host {

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string printable(const std::string& text, std::size_t limit) {
    std::string out;
    std::size_t characters = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Only the first `limit` characters are read, so a longer text's end never matters.
    const auto length = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
    for (std::int32_t at = 0; at < length;) {
        if (characters >= limit) {
            out += "...";
            break;
        }
        const std::int32_t start = at;
        UChar32 c = 0;
        // Refuses overlong forms, surrogates and code points past U+10FFFF.
        U8_NEXT(bytes, at, length, c);
        // Control characters (C0, DEL and C1) could forge or break log lines.
        if (c < 0 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            out += '?';
            // Each byte of a broken sequence counts on its own.
            if (c < 0) at = start + 1;
        } else {
            out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
        }
        ++characters;
    }
    return out;
}

}  // namespace host
