#pragma once

namespace host {

// The platform's own diagnostic line: printf-style text and a newline on standard error.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
