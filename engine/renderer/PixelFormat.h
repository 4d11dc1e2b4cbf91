#pragma once

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <cstdint>
#include <map>

namespace fern {

// The pixel layouts of textures and decoded images, their GL upload descriptions, the converters from the
// four decoded layouts into smaller upload layouts, and the process-wide default for images with alpha.
// Texture2D exposes these as its own PixelFormat, PixelFormatInfo and static operations.

// 16-bit layouts are one native-order word per pixel with the first-named channel in the top bits.
enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    ATC_RGB,
    ATC_EXPLICIT_ALPHA,
    ATC_INTERPOLATED_ALPHA,
};

struct PixelFormatInfo {
    GLenum internalFormat;
    // All bits set for compressed formats, whose uploads take neither.
    GLenum format;
    GLenum type;
    int bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// Only the formats this platform can upload have an entry.
const PixelFormatInfoMap& getPixelFormatInfoMap();

// Rewrites whole pixels of I8, AI88, RGB888 or RGBA8888 data into the target layout and returns the format
// of what it hands back. Without a rule for the pair (or with AUTO or the same target) `outData` is `data`
// itself and the source format comes back; otherwise `outData` is a new malloc'd buffer the caller frees.
PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

// The upload layout for images that do not ask for one; AUTO until set.
void setDefaultAlphaPixelFormat(PixelFormat format);
PixelFormat getDefaultAlphaPixelFormat();

}  // namespace fern
