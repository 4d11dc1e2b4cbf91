/*
 * Keeps a texture atlas, the grid its texture is cut into and the colour state needed to tint it,
 * and queues the quads as one command. Replacing the texture through initWithTexture or setTexture
 * also picks the blend function from the texture's alpha format. That choice decides whether
 * opacity is multiplied into the colour, so colour, opacity and blending have to change together.
 */
#include "scene/AtlasNode.h"

#include <algorithm>
#include <new>

#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace fern {

AtlasNode::~AtlasNode() {
    if (_textureAtlas) _textureAtlas->release();
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int64_t itemsToRender) {
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;

    // The new atlas is complete before the old one is released, so a failure here leaves the node
    // with the atlas it had. The reference from new becomes the node's own.
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas) return false;
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = atlas;

    // Reads the texture through _textureAtlas, so it has to follow the assignment above.
    updateBlendFunc();
    Texture2D* atlasTexture = _textureAtlas->getTexture();
    _isOpacityModifyRGB = atlasTexture && atlasTexture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    // Without a texture or with an item size of 0 the grid is empty, which also avoids dividing by
    // zero.
    if (!texture || _itemWidth == 0 || _itemHeight == 0) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops a partial cell at the edge: a width of 100 with items 32 wide gives 3 per
    // row.
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    if (textureAtlas == _textureAtlas) return;
    // Retaining comes first, so the new atlas is held before the old one is let go.
    if (textureAtlas) textureAtlas->retain();
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::BLEND_STRAIGHT;
        setOpacityModifyRGB(false);
    }
}

// ---- colour

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B scaled = color;
    // Premultiplied textures need a colour scaled by opacity as well: a channel of 200 at opacity
    // 128 becomes 200 * 128 / 255 = 100. The unscaled colour is kept aside, so repeated opacity
    // changes do not add up rounding losses.
    if (_isOpacityModifyRGB) {
        scaled.r = static_cast<uint8_t>(scaled.r * _displayedOpacity / 255);
        scaled.g = static_cast<uint8_t>(scaled.g * _displayedOpacity / 255);
        scaled.b = static_cast<uint8_t>(scaled.b * _displayedOpacity / 255);
    }
    Node::setColor(scaled);
}

const Color3B& AtlasNode::getColor() const {
    if (_isOpacityModifyRGB) return _colorUnmodified;
    return Node::getColor();
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Scales again from the unmodified colour, after Node has taken the new opacity.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value) {
    // The colour is read under the old mode and set again under the new one, so the switch keeps
    // the colour the caller chose and only changes the scaling.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

bool AtlasNode::isOpacityModifyRGB() const {
    return _isOpacityModifyRGB;
}

// ---- drawing

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_textureAtlas) return;
    Texture2D* texture = _textureAtlas->getTexture();
    // The count is capped at the atlas capacity, so the command cannot ask for more quads than the
    // atlas has room for. The command is a member because the renderer receives its address.
    _quadCommand.init(_globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), std::min(_quadsToDraw, _textureAtlas->getCapacity()),
                      transform, flags);
    renderer->addCommand(&_quadCommand);
}

}  // namespace fern
