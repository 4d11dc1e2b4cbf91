/*
 * Formats printf-style text and wraps byte strings in reference-counted objects. stringFormat and
 * the formatting methods of __String all go through formatInto, which fills a temporary heap
 * buffer and copies the result out, so long text is cut rather than given more room.
 */
#include "base/FNString.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace fern {

namespace {
constexpr size_t kFormatBufferSize = 100 * 1024;

// Formats into a scratch buffer of kFormatBufferSize bytes; false when it cannot be allocated.
bool formatInto(std::string& out, const char* format, va_list args) {
    char* buffer = static_cast<char*>(std::malloc(kFormatBufferSize));
    if (!buffer) return false;
    // Leaves an empty string to copy if vsnprintf fails without writing anything.
    buffer[0] = '\0';
    std::vsnprintf(buffer, kFormatBufferSize, format, args);
    out = buffer;
    std::free(buffer);
    return true;
}
}  // namespace

std::string stringFormat(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    formatInto(text, format, args);
    va_end(args);
    return text;
}

__String* __String::create(const std::string& text) {
    return createWith(new (std::nothrow) __String(text));
}

__String* __String::createWithFormat(const char* format, ...) {
    auto* string = create("");
    if (!string) return nullptr;
    va_list args;
    va_start(args, format);
    // When no buffer can be allocated, the object is still returned, with empty text.
    string->initWithFormatAndValist(format, args);
    va_end(args);
    return string;
}

bool __String::initWithFormatAndValist(const char* format, va_list args) {
    return formatInto(_string, format, args);
}

int __String::intValue() const {
    return _string.empty() ? 0 : std::atoi(_string.c_str());
}

bool __String::isEqual(const Ref* object) const {
    // The cast gives null for a null object or another type, so both compare unequal.
    auto* other = dynamic_cast<const __String*>(object);
    return other && other->_string == _string;
}

}  // namespace fern
