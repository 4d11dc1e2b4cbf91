#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Protocols.h"
#include "renderer/BatchCommand.h"
#include "scene/Node.h"

namespace fern {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws many sprites of one texture with a single command: every sprite of its subtree keeps its quad in
// the batch node's atlas, in drawing order, and the children are never visited on their own.
class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int64_t DEFAULT_CAPACITY = 29;

    // A capacity of 0 means the default.
    static SpriteBatchNode* createWithTexture(Texture2D* tex, int64_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    std::string getDescription() const override;
    using Node::addChild;
    // Only sprites over the batch node's texture belong here; anything else is refused with a log line.
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool init() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    bool initWithTexture(Texture2D* tex, int64_t capacity = DEFAULT_CAPACITY);
    void updateBlendFunc();

    // Called by batched sprites.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Places a sprite's quad at `index` without making it a child: the caller keeps track of it.
    void insertQuadFromSprite(Sprite* sprite, int64_t index);
    // Steps of the sort: give the sprite (and its subtree) consecutive indices from `curIndex`.
    void updateAtlasIndex(Sprite* sprite, int64_t* curIndex);
    void swap(int64_t oldIndex, int64_t newIndex);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

protected:
    SpriteBatchNode() = default;

    // Grows the atlas by about a third; false when it cannot.
    bool increaseAtlasCapacity();
    // Whether `child` may join: a sprite whose texture is the atlas's.
    bool accepts(Node* child) const;

    TextureAtlas* _textureAtlas = nullptr;  // owned
    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;  // not retained, in atlas order
};

}  // namespace fern
