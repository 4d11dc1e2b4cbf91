#pragma once

#include <cstdint>
#include <string>

#include "base/Protocols.h"
#include "base/Types.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/TrianglesCommand.h"
#include "scene/BoundsCulling.h"
#include "scene/Node.h"
#include "scene/PolygonInfo.h"

namespace fern {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A rectangle of a texture, or a polygon mesh cut from one. A self-drawing sprite queues one triangles
// command per frame, which the renderer merges with its neighbours; a sprite inside a batch node instead
// keeps its quad up to date in the batch node's atlas and is drawn with all the others at once.
// A sprite starts on a cache line, so that the fields each frame reads (the node's, then the sprite's
// drawing fields, command and quad) span the fewest lines: a frame of many sprites waits on memory.
class alignas(64) Sprite : public Node, public TextureProtocol {
public:
    // Key of the 2x2 white texture that stands in for a missing one.
    static const char* const WHITE_TEXTURE_KEY;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);

    ~Sprite() override;

    std::string getDescription() const override;
    // The setters that move or show the sprite: the node's own, then the mark for the batch.
    void setScaleX(float scaleX) override {
        markDirtyAfter([&] { Node::setScaleX(scaleX); });
    }
    void setScaleY(float scaleY) override {
        markDirtyAfter([&] { Node::setScaleY(scaleY); });
    }
    void setScale(float scale) override {
        markDirtyAfter([&] { Node::setScale(scale); });
    }
    void setScale(float scaleX, float scaleY) override {
        markDirtyAfter([&] { Node::setScale(scaleX, scaleY); });
    }
    void setPosition(const Vec2& position) override {
        markDirtyAfter([&] { Node::setPosition(position); });
    }
    void setPosition(float x, float y) override {
        markDirtyAfter([&] { Node::setPosition(x, y); });
    }
    void setPositionZ(float positionZ) override {
        markDirtyAfter([&] { Node::setPositionZ(positionZ); });
    }
    void setSkewX(float sx) override {
        markDirtyAfter([&] { Node::setSkewX(sx); });
    }
    void setSkewY(float sy) override {
        markDirtyAfter([&] { Node::setSkewY(sy); });
    }
    void setAnchorPoint(const Vec2& anchor) override {
        markDirtyAfter([&] { Node::setAnchorPoint(anchor); });
    }
    void setVisible(bool visible) override {
        markDirtyAfter([&] { Node::setVisible(visible); });
    }
    void setRotation(float rotation) override {
        markDirtyAfter([&] { Node::setRotation(rotation); });
    }
    void setRotationSkewX(float rotationX) override {
        markDirtyAfter([&] { Node::setRotationSkewX(rotationX); });
    }
    void setRotationSkewY(float rotationY) override {
        markDirtyAfter([&] { Node::setRotationSkewY(rotationY); });
    }
    void setIgnoreAnchorPointForPosition(bool value) override;
    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;
    bool init() override;
    void updateColor() override;

    virtual SpriteBatchNode* getBatchNode() const;
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    // Loads the image and shows the whole of it.
    virtual void setTexture(const std::string& filename);
    // Null stands for the white texture. Ignored inside a batch node, whose texture is the atlas's.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override;
    // In points, not rotated, untrimmed size = the rect's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect);
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set, or a new one describing what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Nothing changes for an animation or a frame index the animation cache does not hold.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, int64_t frameIndex);
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    virtual bool initWithTexture(Texture2D* texture);
    // A copy of the mesh, over the texture named in it.
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    // `rect` in points.
    virtual void setTextureCoords(const Rect& rect);
    // Premultiplied textures blend premultiplied and scale colours by opacity; others blend straight.
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    int64_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int64_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }
    void setPolygonInfo(const PolygonInfo& info) { _polyInfo = info; }

protected:
    Sprite();

    // After a setter that moves the sprite: the batch must rewrite its quad and those of its children.
    void markDirtyForBatch() {
        if (_recursiveDirty) return;
        _recursiveDirty = true;
        setDirty(true);
        if (!_children.empty()) setDirtyRecursively(true);
    }
    // Runs `set` (the node's setter), then marks the sprite for its batch, whether the value changed or not.
    template <class Set>
    void markDirtyAfter(Set&& set) {
        set();
        markDirtyForBatch();
    }
    // The quad's positions from the offset position and the rect, as drawn by a self-drawing sprite.
    void setQuadPositions();

    // Read by every draw, in this order: the polygon's triangles (at its end), the fields below, the
    // command, and the quad that the renderer reads with the command.
    PolygonInfo _polyInfo;
    bool _dirty = false;
    BoundsCulling _culling;
    bool _shouldBeHidden = false;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    TrianglesCommand _trianglesCommand;
    V3F_C4B_T2F_Quad _quad = {};

    TextureAtlas* _textureAtlas = nullptr;  // the batch node's; not retained
    int64_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;  // not retained
    Mat4 _transformToBatch;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    // The flips the texture coordinates were last computed with.
    bool _texCoordsFlippedX = false;
    bool _texCoordsFlippedY = false;
};

}  // namespace fern
