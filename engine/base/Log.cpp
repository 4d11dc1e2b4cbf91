#include "base/Log.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/Console.h"
#include "base/Director.h"

namespace fern {

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithArgs(format, args);
    va_end(args);
}

void logMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithArgs(format, args);
    va_end(args);
}

void logWithArgs(const char* format, va_list args) {
    // A cut text is not an error; only a formatter error grows the buffer, and a size past the
    // signed 32-bit range gives up so a persistent error cannot loop forever.
    int64_t size = 16 * 1024;
    char* buffer = nullptr;
    for (;;) {
        if (size > INT_MAX) return;
        buffer = new (std::nothrow) char[size];
        if (!buffer) return;
        // Each attempt needs its own copy: a used argument list cannot be read again.
        va_list attempt;
        va_copy(attempt, args);
        // Three bytes stay free: room for the newline after the longest text.
        int written = std::vsnprintf(buffer, static_cast<size_t>(size - 3), format, attempt);
        va_end(attempt);
        if (written >= 0) break;
        delete[] buffer;
        size *= 2;
    }
    std::strcpy(buffer + std::strlen(buffer), "\n");
    std::fputs(buffer, stdout);
    std::fflush(stdout);
    if (Console* console = Director::getInstance()->getConsole()) console->log(buffer);
    delete[] buffer;
}

}  // namespace fern
