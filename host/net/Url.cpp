/*
 * Checks URL text, builds file URLs from paths and turns file URLs back into paths. URLWithString
 * accepts or refuses the text but never escapes it, while fileURLWithPath escapes what it is
 * given. path() undoes that escaping, so an absolute path survives the round trip.
 */
#include "host/net/Url.h"

#include <cctype>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Unreserved, reserved and "%" characters of a URL; everything else must be escaped.
bool isUrlCharacter(char c) {
    // The character functions are undefined for negative values, hence the unsigned byte.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || !std::isgraph(byte)) return false;
    return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

// Expects a hex digit: 'F' is lowered to 'f' and gives 5 + 10 = 15.
int hexValue(char c) {
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return std::isdigit(lower) ? lower - '0' : lower - 'a' + 10;
}

// Characters a file URL's path keeps as they are.
bool keepsInPath(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // strchr finds the terminator too: a zero byte is escaped like any other.
    return std::isalnum(byte) || (c != '\0' && std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr);
}

}  // namespace

std::optional<Url> Url::URLWithString(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool seenFragment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!isUrlCharacter(c)) return std::nullopt;
        // Both digits must lie inside the text: "%41" passes, "a%4" is refused.
        if (c == '%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return std::nullopt;
        }
        if (c == '#') {
            if (seenFragment) return std::nullopt;
            seenFragment = true;
        }
    }
    std::string scheme;
    const std::size_t colon = text.find(':');
    const std::size_t firstDelimiter = text.find_first_of("/?#");
    // A colon after a delimiter belongs to the path, query or fragment, so "a/b:c" has no scheme.
    // Without a delimiter the position is npos, the largest value, and the comparison still holds.
    if (colon != std::string::npos && colon < firstDelimiter) {
        scheme = text.substr(0, colon);
        if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
        for (const char c : scheme) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
                return std::nullopt;
        }
    }
    return Url(text, std::move(scheme));
}

Url Url::fileURLWithPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (const char c : absolute.string()) {
        if (keepsInPath(c)) {
            text += c;
        } else {
            // Works byte by byte: a space (0x20) becomes "%20". "%" itself becomes "%25", so that
            // a literal "%41" in a file name is not decoded to "A" later.
            const auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
    }
    return Url(std::move(text), "file");
}

std::string Url::path() const {
    if (!isFileURL()) return {};
    std::string encoded = _text.substr(std::strlen("file:"));
    // "file:///p" and "file://localhost/p" name the same file.
    if (encoded.rfind("//", 0) == 0) {
        // The search starts behind the two slashes, which drops any host: "//localhost/p" and
        // "///p" both leave "/p", and "//localhost" leaves nothing.
        const std::size_t slash = encoded.find('/', 2);
        encoded = slash == std::string::npos ? std::string() : encoded.substr(slash);
    }
    // Cut before decoding, so an escaped "?" stays in the name: "/a%3Fb?x" gives "/a?b".
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            decoded += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            // Together with the loop's own step this passes the whole escape, so decoded
            // characters are not decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

}  // namespace host
