/*
 * Uploads pixels to a GL ES 2D texture and keeps what is needed to draw with it. Raw data, images
 * and rendered text all end in initWithMipmaps, which drops the old GL name, uploads level by
 * level and records size and format only on success. Images and text pass through a pixel format
 * conversion first, except mip chains and compressed images. The filter choice is stored apart
 * from the GL name, so it can be made before an upload. Uploads, updates and filter changes bind
 * the texture themselves and do not restore the earlier binding.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"

namespace fern {

// Made when the first insets are added, so ordinary textures carry just a null pointer. Frames are
// keyed by address and not retained here; capInsetSize belongs to the whole texture.
struct Texture2D::NinePatchInfo {
    Rect capInsetSize;
    std::unordered_map<SpriteFrame*, Rect> capInsetMap;
};

namespace {

// The largest of 8, 4, 2 and 1 that divides a row, so GL reads rows without padding between them.
GLint unpackAlignmentFor(int width, int bitsPerPixel) {
    // Three RGBA8888 pixels make 12 bytes and give 4. Five RGB888 pixels make 15 and give 1, where
    // an alignment of 4 would have GL step 16 bytes per row.
    const long bytesPerRow = static_cast<long>(width) * bitsPerPixel / 8;
    for (GLint alignment : {8, 4, 2}) {
        if (bytesPerRow % alignment == 0) return alignment;
    }
    return 1;
}

// Null for a format the table does not list, so each caller must test the result before using it.
const PixelFormatInfo* infoFor(PixelFormat format) {
    const auto& infos = getPixelFormatInfoMap();
    const auto found = infos.find(format);
    return found != infos.end() ? &found->second : nullptr;
}

}  // namespace

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (_shaderProgram) _shaderProgram->release();
    releaseGLTexture();
}

void Texture2D::releaseGLTexture() {
    _name.reset();
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size&) {
    MipmapInfo level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLen);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
    const PixelFormatInfo* info = infoFor(pixelFormat);
    if (mipmapsNum < 1 || !info) return false;

    const Configuration* configuration = Configuration::getInstance();
    // One supported family is enough to pass here; whether GL takes this very format shows in the
    // error check after the upload.
    if (info->compressed && !configuration->supportsPVRTC() && !configuration->supportsETC() &&
        !configuration->supportsS3TC() && !configuration->supportsATITC()) {
        return false;
    }

    // One alignment serves the whole chain, so it must suit the smaller levels too. RGB888 at 8
    // pixels wide has 24-byte rows, which 8 divides, but the next level has 12-byte rows, which it
    // does not. Chains therefore use 1.
    const GLint alignment =
        mipmapsNum == 1 && !info->compressed ? unpackAlignmentFor(pixelsWide, info->bpp) : 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // The old texture goes before the upload starts. The new one must be bound before the
    // parameter calls below, which act on whichever texture is bound.
    releaseGLTexture();
    _name.make();
    _name.bind();

    applyFilters(mipmapsNum > 1);
    // GL ES 2 by itself samples sizes that are not powers of two only with clamped edges and no
    // mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // An error left by earlier code must not be taken for one of this upload.
    if (const GLenum pending = glGetError(); pending != GL_NO_ERROR) {
        logMessage("OpenGL error 0x%04X in %s %s %d\n", pending, __FILE__, "initWithMipmaps", __LINE__);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len,
                                   mipmaps[i].address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0,
                         info->format, info->type, mipmaps[i].address);
        }
        if (glGetError() != GL_NO_ERROR) {
            // A refused level leaves no partly filled texture behind.
            releaseGLTexture();
            return false;
        }
        // Halving rounds down and stops at 1: 10 x 3 is followed by 5 x 1, 2 x 1 and 1 x 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }

    // Reached only when GL took every level, so a refused upload does not touch the recorded size
    // and format.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _maxS = 1;
    _maxT = 1;
    // Cleared on each upload, so a caller that knows the pixels are premultiplied must set it
    // after this returns, as initWithString does.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapsNum > 1;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::ShaderName::POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, getDefaultAlphaPixelFormat());
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) return false;
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) return false;

    const PixelFormat imageFormat = image->getRenderFormat();
    const PixelFormat requested =
        format == PixelFormat::NONE || format == PixelFormat::AUTO ? imageFormat : format;
    const Size size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()));

    // The requested format is not used for a chain, since the conversion below works on a single
    // buffer.
    if (image->getNumberOfMipmaps() > 1) {
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat,
                               image->getWidth(), image->getHeight());
    }
    if (image->isCompressed()) {
        return initWithData(image->getData(), image->getDataLen(), imageFormat, image->getWidth(),
                            image->getHeight(), size);
    }

    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const PixelFormat uploaded = convertDataToFormat(image->getData(), image->getDataLen(), imageFormat,
                                                     requested, &converted, &convertedLen);
    const bool ok =
        initWithData(converted, convertedLen, uploaded, image->getWidth(), image->getHeight(), size);
    // The conversion may hand back the image's own buffer, which stays the image's; only a
    // different one is freed here.
    if (converted != image->getData()) std::free(converted);
    if (ok) _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    return ok;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (!text || !*text) return false;

    // Rows follow the value of the vertical alignment and columns that of the horizontal one, so
    // the table depends on the numbering of those enums: vertical 0 with horizontal 2 picks
    // TOP_RIGHT.
    static const Device::TextAlign alignments[3][3] = {
        {Device::TextAlign::TOP_LEFT, Device::TextAlign::TOP, Device::TextAlign::TOP_RIGHT},
        {Device::TextAlign::LEFT, Device::TextAlign::CENTER, Device::TextAlign::RIGHT},
        {Device::TextAlign::BOTTOM_LEFT, Device::TextAlign::BOTTOM, Device::TextAlign::BOTTOM_RIGHT},
    };
    const auto vertical = static_cast<int>(textDefinition._vertAlignment);
    const auto horizontal = static_cast<int>(textDefinition._alignment);
    if (vertical < 0 || vertical > 2 || horizontal < 0 || horizontal > 2) return false;

    const float scale = Director::getInstance()->getContentScaleFactor();
    // The copy is scaled and the caller's definition stays as it is: at scale 2, font size 20 in a
    // 100 x 50 box becomes 40 in 200 x 100.
    FontDefinition scaled = textDefinition;
    // A size past what an int holds is past any canvas too; converting it would be undefined.
    if (!toIntIfHeld(static_cast<double>(scaled._fontSize) * scale, scaled._fontSize)) {
        log("Texture2D: a font size of %d at scale %g cannot be drawn", textDefinition._fontSize, scale);
        return false;
    }
    scaled._dimensions.width *= scale;
    scaled._dimensions.height *= scale;
    scaled._stroke._strokeSize *= scale;
    scaled._shadow._shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, alignments[vertical][horizontal], width, height,
                                                premultiplied);
    if (pixels.isNull()) return false;

    const PixelFormat defaultFormat = getDefaultAlphaPixelFormat();
    // The rendered pixels are handed over as RGBA8888, so AUTO settles on that format and asks for
    // no change.
    const PixelFormat format = defaultFormat == PixelFormat::AUTO || defaultFormat == PixelFormat::RGBA8888
                                   ? PixelFormat::RGBA8888
                                   : defaultFormat;
    unsigned char* converted = pixels.getBytes();
    ssize_t convertedLen = pixels.getSize();
    const PixelFormat uploaded = convertDataToFormat(
        pixels.getBytes(), pixels.getSize(), PixelFormat::RGBA8888, format, &converted, &convertedLen);
    MipmapInfo level;
    level.address = converted;
    level.len = static_cast<int>(convertedLen);
    const bool ok = initWithMipmaps(&level, 1, uploaded, width, height);
    if (converted != pixels.getBytes()) std::free(converted);
    _hasPremultipliedAlpha = premultiplied;
    return ok;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    const PixelFormatInfo* info = infoFor(_pixelFormat);
    if (!info || !_name.bind()) return false;
    // Rows of the caller's data are packed as tightly as an upload's; a coarser alignment left by an
    // earlier upload would read past them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(width, info->bpp));
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

// Acts on the bound texture, so callers bind first. The mipmap filters read the single nearest
// level; magnification has no mipmap variants in GL, so it takes the plain ones.
void Texture2D::applyFilters(bool withMipmaps) const {
    GLint minFilter;
    if (withMipmaps) {
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) return;
    // Recorded even when there is nothing to bind; the next initWithMipmaps applies it to the new
    // texture.
    _antialiasEnabled = false;
    if (_name.bind()) applyFilters(_hasMipmaps);
}

void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled) return;
    _antialiasEnabled = true;
    if (_name.bind()) applyFilters(_hasMipmaps);
}

Size Texture2D::getContentSize() const {
    // 200 pixels at a content scale of 2 are 100 points.
    return _contentSize / Director::getInstance()->getContentScaleFactor();
}

unsigned int Texture2D::getBitsPerPixelForFormat() const {
    const PixelFormatInfo* info = infoFor(_pixelFormat);
    return info ? static_cast<unsigned int>(info->bpp) : 0;
}

// The texture holds a reference to its program until another replaces it or the destructor
// releases it.
void Texture2D::setGLProgram(GLProgram* program) {
    assignRetained(_shaderProgram, program);
}

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (!_ninePatchInfo) {
        _ninePatchInfo = std::make_unique<NinePatchInfo>();
        _ninePatchInfo->capInsetMap.max_load_factor(1.0f);
    }
    if (spriteFrame) {
        // Adding the same frame again replaces its insets.
        _ninePatchInfo->capInsetMap[spriteFrame] = capInsets;
    } else {
        _ninePatchInfo->capInsetSize = capInsets;
    }
}

// The reference can point into the stored insets, so adding insets again for the same key changes
// what an earlier caller reads through it.
const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    if (!_ninePatchInfo) return Rect::ZERO;
    if (spriteFrame) {
        const auto found = _ninePatchInfo->capInsetMap.find(spriteFrame);
        if (found != _ninePatchInfo->capInsetMap.end()) return found->second;
    }
    return _ninePatchInfo->capInsetSize;
}

std::string Texture2D::getDescription() const {
    return stringFormat("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>",
                        getName(), static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh),
                        static_cast<double>(_maxS), static_cast<double>(_maxT));
}

}  // namespace fern
