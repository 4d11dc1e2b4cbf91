#pragma once

#include <cstddef>

namespace fern {
namespace shaders {

// A shader source put together at compile time from pieces that several programs share.
template <size_t N>
struct ShaderText {
    char text[N];
};

template <size_t A, size_t B>
constexpr ShaderText<A + B - 1> joinSources(const char (&first)[A], const char (&second)[B]) {
    ShaderText<A + B - 1> joined{};
    for (size_t i = 0; i + 1 < A; ++i) joined.text[i] = first[i];
    for (size_t i = 0; i < B; ++i) joined.text[A - 1 + i] = second[i];
    return joined;
}

template <size_t A, size_t B>
constexpr ShaderText<A + B - 1> joinSources(const ShaderText<A>& first, const char (&second)[B]) {
    return joinSources(first.text, second);
}

}  // namespace shaders
}  // namespace fern
