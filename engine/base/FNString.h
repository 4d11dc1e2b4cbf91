#pragma once

#include <cstdarg>
#include <string>

#include "base/DataVisitor.h"
#include "base/Ref.h"

namespace fern {

// printf-style formatting into a byte string (cut at 102,399 bytes); empty when no buffer is available.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A reference-counted byte string (UTF-8) from the engine's older interface.
class __String : public Ref, public Clonable {
public:
    static __String* create(const std::string& text);
    static __String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    __String() = default;
    explicit __String(const std::string& text) : _string(text) {}

    // Formats through a fixed buffer; false (text unchanged) when the buffer cannot be allocated.
    bool initWithFormatAndValist(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    const char* getCString() const { return _string.c_str(); }
    // atoi of the text: leading digits only, 0 when empty.
    int intValue() const;

    // True only for another __String holding the same bytes.
    virtual bool isEqual(const Ref* object) const;
    virtual void acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
    __String* clone() const override { return create(_string); }

private:
    std::string _string;
};

}  // namespace fern
