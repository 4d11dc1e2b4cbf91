#include "base/Types.h"

#include <cmath>

namespace fern {

namespace {

// A float outside the byte range (or NaN) cannot be converted directly without undefined behaviour.
uint8_t colorByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

bool byteMatches(uint8_t byte, float component) {
    return static_cast<float>(byte) == std::trunc(component * 255.0f);
}

}  // namespace

const std::string EMPTY_STRING;

Color4B::Color4B(const Color4F& color)
    : r(colorByte(color.r)), g(colorByte(color.g)), b(colorByte(color.b)), a(colorByte(color.a)) {}

bool Color4B::operator==(const Color4F& c) const {
    return byteMatches(r, c.r) && byteMatches(g, c.g) && byteMatches(b, c.b) && byteMatches(a, c.a);
}

bool Color4F::operator==(const Color4B& c) const {
    return r == c.r / 255.0f && g == c.g / 255.0f && b == c.b / 255.0f && a == c.a / 255.0f;
}

}  // namespace fern
