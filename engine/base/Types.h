/*
 * Defines the plain value types that drawing code shares: colours as bytes or floats, texture
 * coordinates, vertices, quads, triangle lists and blend factors. Colours convert between forms
 * only through explicit constructors, and byte and float colours compare by different rules in
 * each direction. The vertex types nest these values with fixed offsets, which the static
 * assertions check at compile time. The named constants are declared inside their types and
 * defined further down, once the types are complete.
 */
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "math/Geometry.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fern {

// Color3B and Color4B name each other in their constructors, so one has to be declared ahead.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Drops alpha.
    constexpr explicit Color3B(const Color4B& color);

    constexpr bool operator==(const Color3B& c) const { return r == c.r && g == c.g && b == c.b; }
    constexpr bool operator!=(const Color3B& c) const { return !(*this == c); }

    // A class is incomplete inside its own body, so constants of its own type can only be declared
    // here; the inline constexpr definitions follow below.
    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// The default value is transparent black (alpha 0), which is not equal to BLACK, whose alpha is
// 255.
struct Color4B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Makes the colour opaque. Being explicit, it keeps a Color3B from silently turning into a
    // Color4B in a call or comparison.
    constexpr explicit Color4B(const Color3B& color) : r(color.r), g(color.g), b(color.b), a(255) {}
    // Each component times 255, truncated; out-of-range components saturate at 0 or 255.
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const Color4B& c) const { return !(*this == c); }
    // Each byte against its float times 255, truncated.
    bool operator==(const Color4F& c) const;
    bool operator!=(const Color4F& c) const { return !(*this == c); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// Components are nominally 0 to 1 but are stored unclamped; clamping happens only on conversion to
// Color4B. As with Color4B, the default is fully transparent.
struct Color4F {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}

    // Exact float comparison: colours that differ by a rounding step are unequal, and a NaN
    // component makes a colour unequal even to itself.
    constexpr bool operator==(const Color4F& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const Color4F& c) const { return !(*this == c); }
    // Each float exactly against its byte divided by 255, so ORANGE differs here but not the other way.
    bool operator==(const Color4B& c) const;
    bool operator!=(const Color4B& c) const { return !(*this == c); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// Defined outside the class because it reads the members of Color4B, which is only declared when
// Color3B is defined.
constexpr Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

// Constant-initialised, so they are ready before any other start-up code reads them.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1, 1, 1, 1};
inline constexpr Color4F Color4F::YELLOW{1, 1, 0, 1};
inline constexpr Color4F Color4F::GREEN{0, 1, 0, 1};
inline constexpr Color4F Color4F::BLUE{0, 0, 1, 1};
inline constexpr Color4F Color4F::RED{1, 0, 0, 1};
inline constexpr Color4F Color4F::MAGENTA{1, 0, 1, 1};
inline constexpr Color4F Color4F::BLACK{0, 0, 0, 1};
// 0.5 times 255 is 127.5, which truncates to the 127 of the byte ORANGE; the other way, 127 / 255
// is about 0.498, not 0.5.
inline constexpr Color4F Color4F::ORANGE{1, 0.5f, 0, 1};
// 0.65 times 255 is 165.75, which truncates to 165, while the byte GRAY holds 166, so the two are
// unequal in both directions.
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1};

// Texture coordinates grow downwards: the top of a texture rectangle has the smallest v.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    constexpr Tex2F() = default;
    constexpr Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// The field layouts below are the vertex formats handed to GL as they are.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Drawn as the triangles (0, 1, 2) and (3, 2, 1) of tl, bl, tr, br.
struct V3F_C4B_T2F_Quad {
    // The member order gives the corners their index numbers, 0 to 3, so reordering them would
    // change the triangles. Both triangles share the edge from bl to tr and wind the same way.
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Borrows its arrays; the owner keeps them alive while a command refers to them.
struct Triangles {
    V3F_C4B_T2F* verts = nullptr;
    // Each index is 16 bits wide, so one list can reach only vertices 0 to 65535, however large
    // vertCount is.
    unsigned short* indices = nullptr;
    int64_t vertCount = 0;
    int64_t indexCount = 0;
};

static_assert(sizeof(Color3B) == 3 && sizeof(Color4B) == 4 && sizeof(Color4F) == 16);
static_assert(sizeof(Tex2F) == 8);
// Position 8 bytes, colour 4 and texture coordinates 8 make 20, with no padding between them.
static_assert(sizeof(V2F_C4B_T2F) == 20 && offsetof(V2F_C4B_T2F, colors) == 8 &&
              offsetof(V2F_C4B_T2F, texCoords) == 12);
// The third position component moves the colour to offset 12 and the texture coordinates to 16,
// for a stride of 24 bytes.
static_assert(sizeof(V3F_C4B_T2F) == 24 && offsetof(V3F_C4B_T2F, colors) == 12 &&
              offsetof(V3F_C4B_T2F, texCoords) == 16);
// Four vertices of 24 bytes lie back to back, so an array of quads can also be read as one run of
// vertices.
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96 && offsetof(V3F_C4B_T2F_Quad, bl) == 24 &&
              offsetof(V3F_C4B_T2F_Quad, tr) == 48 && offsetof(V3F_C4B_T2F_Quad, br) == 72);

struct BlendFunc {
    // Neither factor has a default, so a BlendFunc declared without an initialiser holds
    // indeterminate values.
    GLenum src;
    GLenum dst;

    constexpr bool operator==(const BlendFunc& f) const { return src == f.src && dst == f.dst; }
    constexpr bool operator!=(const BlendFunc& f) const { return !(*this == f); }

    // Setting it turns GL blending off.
    static const BlendFunc BLEND_OFF;
    static const BlendFunc BLEND_PREMULTIPLIED;
    static const BlendFunc BLEND_STRAIGHT;
};

inline constexpr BlendFunc BlendFunc::BLEND_OFF{GL_ONE, GL_ZERO};
// For colours already multiplied by their alpha: half-transparent white is stored as 0.5 and adds
// 0.5 * 1 to half of what lies beneath.
inline constexpr BlendFunc BlendFunc::BLEND_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
// For colours not yet multiplied by alpha: half-transparent white is stored as 1 and the blend
// itself scales it to 1 * 0.5.
inline constexpr BlendFunc BlendFunc::BLEND_STRAIGHT{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

extern const std::string EMPTY_STRING;

// Older names still used by game code.
inline constexpr Vec2 PointZero = Vec2::ZERO;
inline constexpr Size SizeZero = Size::ZERO;
inline constexpr Rect RectZero = Rect::ZERO;
inline constexpr BlendFunc BlendFuncDisable = BlendFunc::BLEND_OFF;
// These short names are three-byte colours; use as a Color4B needs an explicit conversion, which
// sets alpha to 255.
inline constexpr Color3B ColorWhite = Color3B::WHITE;
inline constexpr Color3B ColorYellow = Color3B::YELLOW;
inline constexpr Color3B ColorGreen = Color3B::GREEN;
inline constexpr Color3B ColorBlue = Color3B::BLUE;
inline constexpr Color3B ColorRed = Color3B::RED;
inline constexpr Color3B ColorMagenta = Color3B::MAGENTA;
inline constexpr Color3B ColorBlack = Color3B::BLACK;
inline constexpr Color3B ColorOrange = Color3B::ORANGE;
inline constexpr Color3B ColorGray = Color3B::GRAY;

}  // namespace fern
