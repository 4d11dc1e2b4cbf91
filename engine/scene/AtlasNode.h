#pragma once

#include <cstdint>

#include "base/Protocols.h"
#include "renderer/QuadCommand.h"
#include "scene/Node.h"

namespace fern {

class Texture2D;
class TextureAtlas;

// The base of nodes that show cells of one texture cut into a grid of equal items, one quad per item shown,
// all drawn with one quad command. Subclasses write the quads in updateAtlasValues.
class AtlasNode : public Node, public TextureProtocol {
public:
    ~AtlasNode() override;

    using Node::draw;
    // Queues its command even with no quads to draw.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    // The colour as set, before the opacity scaled it.
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override;

    virtual void updateAtlasValues();
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int64_t itemsToRender);
    void updateBlendFunc();
    // Items per row and column from the texture's size in points, or pixels when the content scale factor
    // is ignored. The item size must not be 0.
    void calculateMaxItems();
    // Counts at the next calculateMaxItems.
    void setIgnoreContentScaleFactor(bool ignoreContentScaleFactor) {
        _ignoreContentScaleFactor = ignoreContentScaleFactor;
    }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    int64_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(int64_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

protected:
    AtlasNode() = default;

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B(0, 0, 0);
    TextureAtlas* _textureAtlas = nullptr;  // owned
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

}  // namespace fern
