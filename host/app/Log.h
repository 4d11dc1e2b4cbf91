#pragma once

#include <cstddef>
#include <string>

namespace host {

// The platform's own diagnostic line: printf-style text and a newline on standard error.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text from outside for a log line: UTF-8 as it is (a Chinese text reads as itself), with "?" for each
// control character and each byte that is not part of a well-formed UTF-8 sequence, so that no text can
// forge a line or send the terminal an escape; at most `limit` characters, then "...".
std::string printable(const std::string& text, std::size_t limit = 80);

}  // namespace host
