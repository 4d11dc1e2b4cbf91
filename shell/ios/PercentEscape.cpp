/*
 * Holds the byte-wise percent escaper and the lookup of the primary interface's MAC address. The
 * lookup goes from interface name to index, asks for the record's size, allocates, fetches and
 * formats; a failure at any stage prints that stage's text and ends it with nothing.
 */
#include "shell/ios/PercentEscape.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/NetworkInterfaces.h"

std::string percentEscape(const std::string& text, const char* alsoKeep) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // At worst each byte becomes three, so the text never has to grow in the loop.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // strchr also matches the terminating zero of alsoKeep; the test of c before it makes a
        // zero byte come out as %00.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (c && std::strchr(alsoKeep, c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

// Written at once: without the flush the texts of every failed lookup waited in the buffer and came out
// together when the process ended.
void printFailure(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

std::optional<std::string> primaryMacAddress(const char* format, const MacAddressFailureTexts& texts) {
    const unsigned index =
        host::NetworkInterfaces::indexForName(host::NetworkInterfaces::primaryInterfaceName());
    if (index == 0) {
        printFailure(texts.noInterface);
        return std::nullopt;
    }
    size_t length = 0;
    // With no buffer this pass only fills in length, which sizes the allocation for the second.
    if (!host::NetworkInterfaces::interfaceListQuery(index, nullptr, &length)) {
        printFailure(texts.sizeQuery);
        return std::nullopt;
    }
    void* buffer = std::malloc(length);
    if (!buffer) {
        printFailure(texts.allocation);
        return std::nullopt;
    }
    if (!host::NetworkInterfaces::interfaceListQuery(index, buffer, &length)) {
        printFailure(texts.fetchQuery);
        std::free(buffer);
        return std::nullopt;
    }
    const unsigned char* bytes = static_cast<host::NetworkInterfaces::LinkLevelRecord*>(buffer)->address;
    // Six pairs of digits, five separators and the terminating zero; snprintf cuts a longer
    // format's output. The bytes lie inside buffer, so they are formatted before it is freed.
    char text[18];
    std::snprintf(text, sizeof text, format, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    std::free(buffer);
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
