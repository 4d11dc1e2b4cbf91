#pragma once

#include <cstdarg>

namespace fern {

// Writes the formatted text and one newline to standard output, then flushes, and hands the same line to
// the director's console (making the director when there is none yet). Text beyond 16,380 characters is
// cut; a message that cannot be formatted or allocated is dropped.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWithArgs(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace fern
