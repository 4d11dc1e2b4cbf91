#pragma once

#include <optional>
#include <string>

// UTF-8 percent-escaping: every byte but ASCII letters, digits, "-._~" and the characters of
// `alsoKeep` becomes "%" and two upper-case hexadecimal digits.
std::string percentEscape(const std::string& text, const char* alsoKeep = "");

// The six bytes of the primary network interface's link-level (MAC) address, found the platform's way:
// the interface's index, then the routing table's two-pass query. Each failure prints its text on
// standard output as it stands (a caller that wants a line of its own ends the text with a line break),
// flushed at once, and gives nothing.
struct MacAddressFailureTexts {
    const char* noInterface;
    const char* sizeQuery;
    const char* allocation;
    const char* fetchQuery;
};
std::optional<std::string> primaryMacAddress(const char* format, const MacAddressFailureTexts& texts);
