/*
 * Holds a texture rectangle with its trim data in two units: pixels as given, and points divided
 * by the director's content scale factor. The points form of initWithTexture multiplies its
 * rectangle up and hands it to the pixel form, where the create functions, the file-name form and
 * clone also end. The scale is read at that moment, so a later change does not reach a frame
 * already made. A held texture carries one reference, taken in initWithTexture or setTexture and
 * given back on replacement or destruction.
 */
#include "scene/SpriteFrame.h"

#include <new>

#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fern {

namespace {

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWith(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* frame) {
        frame->initWithTexture(texture, rect);
        return true;
    });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    return createWith(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* frame) {
        frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
        return true;
    });
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    const float scale = contentScaleFactor();
    const Rect inPixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                        rect.size.height * scale);
    // At a scale of 2, 50x40 points arrive here as 100x80 pixels, and the pixel form divides them
    // back to points.
    return initWithTexture(texture, inPixels, false, Vec2::ZERO, inPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    // Retained before the old one is released: when both are the same texture, releasing first
    // could destroy it.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    const float scale = contentScaleFactor();
    _rectInPixels = rectInPixels;
    _rect = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale,
                 rectInPixels.size.width / scale, rectInPixels.size.height / scale);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    _originalSizeInPixels = untrimmedSizeInPixels;
    _originalSize = Size(untrimmedSizeInPixels.width / scale, untrimmedSizeInPixels.height / scale);
    _rotated = rotated;
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    _textureFilename = filename;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    return createWith(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* copy) {
        // The file-name form clears the texture, so setTexture has to follow it. Passing the field
        // rather than getTexture() means that cloning loads nothing.
        copy->initWithTextureFilename(_textureFilename, _rectInPixels, _rotated, _offsetInPixels,
                                      _originalSizeInPixels);
        copy->setTexture(_texture);
        return true;
    });
}

Texture2D* SpriteFrame::getTexture() {
    if (_texture) return _texture;
    // The frame takes no reference here, and the next call asks the texture cache again.
    if (!_textureFilename.empty())
        return Director::getInstance()->getTextureCache()->addImage(_textureFilename);
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

}  // namespace fern
