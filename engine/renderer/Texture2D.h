#pragma once

#include <GLES2/gl2.h>

#include <sys/types.h>

#include <memory>
#include <string>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "renderer/GLName.h"
#include "renderer/PixelFormat.h"

namespace fern {

class GLProgram;
class Image;
class SpriteFrame;
struct FontDefinition;
struct MipmapInfo;

// One GL ES 2D texture: uploads one level or a chain of mip levels, plain or compressed, and remembers
// size, pixel format and premultiplied alpha; carries the filtering, the default program for drawing it and,
// for nine-patch images, cap insets. Every size is uploaded as it is, so the coordinates span 0 to 1.
class Texture2D : public Ref {
public:
    using PixelFormat = fern::PixelFormat;
    using PixelFormatInfo = fern::PixelFormatInfo;
    using PixelFormatInfoMap = fern::PixelFormatInfoMap;

    // The pixel-format table and conversions, shared with the image decoders.
    static const PixelFormatInfoMap& getPixelFormatInfoMap() { return fern::getPixelFormatInfoMap(); }
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen,
                                           PixelFormat originFormat, PixelFormat format,
                                           unsigned char** outData, ssize_t* outDataLen) {
        return fern::convertDataToFormat(data, dataLen, originFormat, format, outData, outDataLen);
    }
    static void setDefaultAlphaPixelFormat(PixelFormat format) { fern::setDefaultAlphaPixelFormat(format); }
    static PixelFormat getDefaultAlphaPixelFormat() { return fern::getDefaultAlphaPixelFormat(); }

    Texture2D();
    ~Texture2D() override;

    // One level. The content size always follows the pixel size; `contentSize` is not consulted.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // Levels halve in each direction down to 1. A format GL cannot take, or an upload GL refuses, fails
    // and leaves the texture without a GL name.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);
    // Converted to the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keeps the image's own format. Images with mip levels or compressed data are uploaded
    // as they are. An image larger than the GPU takes fails before anything is uploaded.
    bool initWithImage(Image* image, PixelFormat format);
    // Text drawn by the device's text renderer, sized by the content scale factor; false for empty text or
    // when the renderer draws nothing.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    // Replaces a rectangle of level 0 with data in the texture's own format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Nearest filtering; on a texture without a GL name only the choice is recorded.
    void setAliasTexParameters();
    // Linear filtering.
    void setAntiAliasTexParameters();

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    // 0 once the context the texture was made in is no longer current: its name is another's there.
    GLuint getName() const { return _name.get(); }
    // Made in a context that is no longer current: what it held went with that context.
    bool isStale() const { return _name.isStale(); }
    float getMaxS() const { return _maxS; }
    float getMaxT() const { return _maxT; }
    const Size& getContentSizeInPixels() const { return _contentSize; }
    // In points.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    bool isAntiAliasEnabled() const { return _antialiasEnabled; }
    // 0 while nothing is uploaded.
    unsigned int getBitsPerPixelForFormat() const;

    // Retained.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _shaderProgram; }

    // Cap insets of nine-patch images: null stands for the whole texture, a frame for its part of it.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    // A frame without insets of its own gets the whole texture's; zero before any were added.
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    virtual std::string getDescription() const;

private:
    struct NinePatchInfo;

    void releaseGLTexture();
    void applyFilters(bool withMipmaps) const;

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLName _name{GLName::Kind::TEXTURE};
    float _maxS = 0;
    float _maxT = 0;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    std::unique_ptr<NinePatchInfo> _ninePatchInfo;
};

}  // namespace fern
