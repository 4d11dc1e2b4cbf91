/*
 * Turns a byte string into textured quads by picking one equal-sized cell of an image for each
 * byte. Both create and the file-path form of initWithString end in the texture form, which sets
 * up the atlas and then calls setString. From there setString makes room in the atlas, stores the
 * text and has updateAtlasValues write position, texture coordinates and colour for each quad. A
 * later colour change goes through updateColor, which rewrites only the vertex colours. The
 * string, the start character and the texture atlas are shared by these steps, so the atlas must
 * exist before setString runs.
 */
#include "text/LabelAtlas.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace fern {

LabelAtlas* LabelAtlas::create() {
    return createWith(new (std::nothrow) LabelAtlas());
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    return createWith(new (std::nothrow) LabelAtlas(), [&](LabelAtlas* label) {
        return label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

LabelAtlas::~LabelAtlas() {
    _string.clear();
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!texture) {
        log("LabelAtlas: cannot load the character image \"%s\"", charMapFile.c_str());
        return false;
    }
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    if (!texture) return false;
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int64_t>(string.size()))) {
        return false;
    }
    // Must be set before setString, because updateAtlasValues subtracts it from each byte to find
    // the cell.
    _mapStartChar = startCharMap;
    setString(string);
    return true;
}

// Length counts bytes, so a UTF-8 character of three bytes takes three cells. With 16-point cells,
// a 5-byte string is 80 points wide.
void LabelAtlas::setString(const std::string& label) {
    const auto length = static_cast<int64_t>(label.size());
    if (length > _textureAtlas->getTotalQuads()) _textureAtlas->resizeCapacity(length);
    _string.clear();
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    // Cell lookup divides by this count, so zero must leave before the loop.
    if (_itemsPerRow == 0) return;
    const auto length = static_cast<int64_t>(_string.size());
    // A capacity that could not grow keeps the string's tail undrawn rather than written past the quads.
    const int64_t writable = std::min(length, _textureAtlas->getCapacity());
    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Cell sizes are in points but the texture is measured in pixels. At scale 2, a 16-point cell
    // covers 32 pixels, or 0.125 of a 256-pixel texture.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = _itemWidth * scale;
    const float itemHeightInPixels = _itemHeight * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < writable; ++i) {
        // The cast wraps the index into 0 to 255, so a byte below the start character gives a high
        // cell, not a negative one. With start 48 and 4 cells per row, byte 53 is cell 5: row 1,
        // column 1.
        const auto cell = static_cast<uint8_t>(static_cast<uint8_t>(_string[i]) - _mapStartChar);
        const float row = static_cast<float>(cell / _itemsPerRow);
        const float column = static_cast<float>(cell % _itemsPerRow);
        const float left = column * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>(i * _itemWidth + _itemWidth);
        const float height = static_cast<float>(_itemHeight);

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl = {Vec3(x0, height, 0), color, Tex2F(left, top)};
        quad.bl = {Vec3(x0, 0, 0), color, Tex2F(left, bottom)};
        quad.tr = {Vec3(x1, height, 0), color, Tex2F(right, top)};
        quad.br = {Vec3(x1, 0, 0), color, Tex2F(right, bottom)};
    }
    if (writable > 0) {
        _textureAtlas->setDirty(true);
        // The quads were written straight into the buffer, so the atlas's count has to be raised
        // by hand. It is not lowered for a shorter string; setString passes that length on through
        // _quadsToDraw.
        const int64_t total = _textureAtlas->getTotalQuads();
        if (writable > total) _textureAtlas->increaseTotalQuadsWith(writable - total);
    }
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    // The atlas node's colour setter has already scaled the displayed colour by the opacity when the
    // opacity modifies it: scaling again here would darken the text twice.
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Stops at the shorter of text and quad count, so no quad beyond those the atlas counts is
    // recoloured.
    const int64_t count = std::min(static_cast<int64_t>(_string.size()), _textureAtlas->getTotalQuads());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (int64_t i = 0; i < count; ++i) {
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.bl.colors = color;
        quad.br.colors = color;
        quad.tl.colors = color;
        quad.tr.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const {
    return "<LabelAtlas | Tag = " + std::to_string(_tag) + ", Label = '" + _string + "'>";
}

}  // namespace fern
