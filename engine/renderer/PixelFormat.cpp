/*
 * Converts decoded pixels between layouts, and keeps the GL upload table and the process-wide
 * default format. Each conversion reads a pixel through a Source into 8-bit RGBA and writes it
 * through a Target, so the two sides know nothing of each other. convertDataToFormat turns its two
 * runtime formats into one such pair through nested switches, source first and target second. An
 * empty Converter means there is no rule, and the input is then handed back as it came.
 */
#include "renderer/PixelFormat.h"

#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/ResetRegistry.h"

namespace fern {

namespace {

constexpr GLenum kUnused = 0xFFFFFFFF;

PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;

struct Rgba {
    uint8_t r, g, b, a;
};

uint8_t luminance(const Rgba& c) {
    // The weights add up to 1000 and the 500 rounds to nearest, so a grey keeps its value and
    // white stays at 255 without overflow. Pure red gives (299 * 255 + 500) / 1000 = 76.
    return static_cast<uint8_t>((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000);
}

void writeWord(uint8_t* out, uint16_t word) {
    // Copied bytewise because the output is a byte pointer with no promise of 16-bit alignment.
    // The word keeps the machine's own byte order.
    std::memcpy(out, &word, sizeof word);
}

// How each decoded layout reads as a colour: grey spreads to R, G and B, a missing alpha is opaque.
template <PixelFormat F>
struct Source;
template <>
struct Source<PixelFormat::I8> {
    static constexpr int kBytes = 1;
    static constexpr bool kAlpha = false;
    static Rgba read(const uint8_t* p) { return {p[0], p[0], p[0], 255}; }
};
template <>
struct Source<PixelFormat::AI88> {
    static constexpr int kBytes = 2;
    static constexpr bool kAlpha = true;
    static Rgba read(const uint8_t* p) { return {p[0], p[0], p[0], p[1]}; }
};
template <>
struct Source<PixelFormat::RGB888> {
    static constexpr int kBytes = 3;
    static constexpr bool kAlpha = false;
    static Rgba read(const uint8_t* p) { return {p[0], p[1], p[2], 255}; }
};
template <>
struct Source<PixelFormat::RGBA8888> {
    static constexpr int kBytes = 4;
    static constexpr bool kAlpha = true;
    static Rgba read(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
};

// How each upload layout stores a colour. Intensity is the luminance, which for grey input is the grey.
template <PixelFormat F>
struct Target;
template <>
struct Target<PixelFormat::RGBA8888> {
    static constexpr int kBytes = 4;
    static void write(uint8_t* p, const Rgba& c) { p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; }
};
template <>
struct Target<PixelFormat::RGB888> {
    static constexpr int kBytes = 3;
    static void write(uint8_t* p, const Rgba& c) { p[0] = c.r, p[1] = c.g, p[2] = c.b; }
};
template <>
struct Target<PixelFormat::RGB565> {
    static constexpr int kBytes = 2;
    static void write(uint8_t* p, const Rgba& c) {
        // The low bits are cut off, not rounded: 255, 128, 0 becomes 31, 32, 0 and packs to
        // 0xFC00.
        writeWord(p, static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)));
    }
};
template <>
struct Target<PixelFormat::RGBA4444> {
    static constexpr int kBytes = 2;
    static void write(uint8_t* p, const Rgba& c) {
        // Each channel keeps its upper four bits, so 0x12, 0x34, 0x56, 0x78 packs to 0x1357.
        writeWord(p, static_cast<uint16_t>(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) |
                                           (c.a >> 4)));
    }
};
template <>
struct Target<PixelFormat::RGB5A1> {
    static constexpr int kBytes = 2;
    static void write(uint8_t* p, const Rgba& c) {
        // Alpha shrinks to its top bit: 128 and above turns opaque, 127 and below fully
        // transparent.
        writeWord(p, static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 3) << 6) | ((c.b >> 3) << 1) |
                                           (c.a >> 7)));
    }
};
template <>
struct Target<PixelFormat::A8> {
    static constexpr int kBytes = 1;
    static void write(uint8_t* p, const Rgba& c) { p[0] = c.a; }
};
template <>
struct Target<PixelFormat::I8> {
    static constexpr int kBytes = 1;
    static void write(uint8_t* p, const Rgba& c) { p[0] = luminance(c); }
};
template <>
struct Target<PixelFormat::AI88> {
    static constexpr int kBytes = 2;
    static void write(uint8_t* p, const Rgba& c) { p[0] = luminance(c), p[1] = c.a; }
};

struct Converter {
    // Null when the pair has no rule; test this before using the byte sizes, which are then zero
    // and would be divided by.
    void (*convert)(const uint8_t* in, ssize_t pixels, uint8_t* out);
    int sourceBytes;
    int targetBytes;
};

// The output must hold pixels * Target::kBytes and must not overlap the input, since a target
// pixel can be wider than a source pixel and would overwrite input not yet read.
template <PixelFormat From, PixelFormat To>
void convertPixels(const uint8_t* in, ssize_t pixels, uint8_t* out) {
    for (ssize_t i = 0; i < pixels; ++i) {
        Target<To>::write(out, Source<From>::read(in));
        in += Source<From>::kBytes;
        out += Target<To>::kBytes;
    }
}

template <PixelFormat From, PixelFormat To>
Converter converter() {
    return {&convertPixels<From, To>, Source<From>::kBytes, Target<To>::kBytes};
}

// Alpha only comes out of data that has it; BGRA8888 and the compressed layouts are never produced.
template <PixelFormat From>
Converter converterFrom(PixelFormat to) {
    // Turns the runtime target into a template argument. A new target layout needs a case here as
    // well as a Target specialisation.
    switch (to) {
        case PixelFormat::RGBA8888:
            return converter<From, PixelFormat::RGBA8888>();
        case PixelFormat::RGB888:
            return converter<From, PixelFormat::RGB888>();
        case PixelFormat::RGB565:
            return converter<From, PixelFormat::RGB565>();
        case PixelFormat::RGBA4444:
            return converter<From, PixelFormat::RGBA4444>();
        case PixelFormat::RGB5A1:
            return converter<From, PixelFormat::RGB5A1>();
        case PixelFormat::I8:
            return converter<From, PixelFormat::I8>();
        case PixelFormat::AI88:
            return converter<From, PixelFormat::AI88>();
        case PixelFormat::A8:
            // I8 and RGB888 have no alpha to extract, so they get the empty converter and their
            // data stays unconverted.
            if (Source<From>::kAlpha) return converter<From, PixelFormat::A8>();
            return {};
        default:
            return {};
    }
}

// The first half of the lookup fixes the source layout. Sources without a case, such as the 16-bit
// and compressed ones, cannot be converted.
Converter converterFor(PixelFormat from, PixelFormat to) {
    switch (from) {
        case PixelFormat::I8:
            return converterFrom<PixelFormat::I8>(to);
        case PixelFormat::AI88:
            return converterFrom<PixelFormat::AI88>(to);
        case PixelFormat::RGB888:
            return converterFrom<PixelFormat::RGB888>(to);
        case PixelFormat::RGBA8888:
            return converterFrom<PixelFormat::RGBA8888>(to);
        default:
            return {};
    }
}

}  // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap() {
    // Built on the first call and shared by later ones. Lookups must allow for a missing key: ETC,
    // S3TC and ATC formats have no row.
    static const PixelFormatInfoMap map{
        {PixelFormat::BGRA8888, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kUnused, kUnused, 2, true, false}},
        {PixelFormat::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kUnused, kUnused, 2, true, true}},
        {PixelFormat::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kUnused, kUnused, 4, true, false}},
        {PixelFormat::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kUnused, kUnused, 4, true, true}},
    };
    return map;
}

// The outputs are set to the input first, so each early return leaves them valid. A caller must
// compare outData with data before freeing, as only a converted result is a new buffer. The
// const_cast merely fits the output type; nothing here writes to the input.
PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                PixelFormat format, unsigned char** outData, ssize_t* outDataLen) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    if (format == originFormat || format == PixelFormat::AUTO) return originFormat;

    const Converter converter = converterFor(originFormat, format);
    if (!converter.convert) return originFormat;

    // Division drops a trailing partial pixel: 10 bytes of RGB888 are 3 pixels, which make 6 bytes
    // of RGB565. A negative length counts as no pixels.
    const ssize_t pixels = dataLen > 0 ? dataLen / converter.sourceBytes : 0;
    const ssize_t length = pixels * converter.targetBytes;
    // At least one byte is requested because malloc(0) may return null, which would look like a
    // failure. Empty input thus still yields a buffer to free, with length zero.
    auto* converted = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    if (!converted) {
        log("convertDataToFormat: no memory for %zd bytes; the data stays as it is", length);
        // The outputs still describe the input here, so the returned format matches them.
        return originFormat;
    }
    converter.convert(data, pixels, converted);
    *outData = converted;
    *outDataLen = length;
    return format;
}

void setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultAlphaPixelFormat = format;
}

namespace {
// A new process has the director's defaults still to come.
const LaunchStepRegistration s_launchStep(LaunchStep::DEFAULT_PIXEL_FORMAT,
                                          [] { setDefaultAlphaPixelFormat(PixelFormat::AUTO); });
}  // namespace

PixelFormat getDefaultAlphaPixelFormat() {
    return g_defaultAlphaPixelFormat;
}

}  // namespace fern
