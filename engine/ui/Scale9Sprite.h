#pragma once

#include <cstdint>
#include <string>

#include "base/Protocols.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "scene/Node.h"

namespace fern {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

// One image that stretches to any size without distorting its border. Cap insets cut it into a 3 x 3 grid:
// the corners keep their size, the edges stretch along one axis, the centre along both. Sliced, nine
// sprites cut from the image's texture are placed for the content size; whole-image, the image sprite is
// drawn at its natural size and the owner scales the node. Trimmed and rotated sheet frames and nine-patch
// textures (which carry their own insets and a one-point marker border) are understood.
//
// The slices are no children of the node: it keeps them in a list of its own, which it sorts, draws and
// notifies itself. Like every other node it is centred on its position (anchor (0.5, 0.5)).
class Scale9Sprite : public Node, public BlendProtocol {
public:
    enum class State : int32_t {
        NORMAL = 0,
        GRAY = 1,
    };

    // An empty nine-slice sprite, autoreleased.
    static Scale9Sprite* create();

    ~Scale9Sprite() override;

    // ---- initialising: every form ends in the six-argument init. A missing file leaves the node empty and
    // still succeeds; only a missing sprite-frame name fails.

    bool init() override;
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // `rect` is the image's rectangle in its texture, `offset` and `originalSize` describe the trim of a
    // sheet frame; zero rect and size stand for the whole texture.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

    // Takes the sprite's picture and slices it again; false leaves the node without slices.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    // Stored as a negative scale, read back positive.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // Places the slices when they moved, then sorts them when one was added.
    virtual void sortAllProtectedChildren();

    // ---- slicing and look

    // In the untrimmed image's coordinates, y down: x and y are the left column's width and the top row's
    // height, the size is the centre cell's. Zero cuts the image into thirds.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferredSize; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // GRAY draws the picture with the grey-scale program.
    void setState(State state);
    State getState() const { return _brightState; }
    // The whole image, or null.
    Sprite* getSprite() const { return _scale9Image; }
    const Size& getOriginalSize() const { return _originalSize; }
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    // ---- node

    void setContentSize(const Size& contentSize) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void disableCascadeColor() override;
    void disableCascadeOpacity() override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;

protected:
    Scale9Sprite();

    // Releases the slices; those that run are told they exit.
    void cleanupSlicedSprites();
    void updateBlendFunc(Texture2D* texture);
    void createSlicedSprites();
    void applyBlendFunc();
    // Anchors, positions and scales the slices for the content size.
    void updatePositions();
    // In whole-image mode the image sits at the content rectangle's anchor point.
    void adjustScale9ImagePosition();

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = true;

    Sprite* _scale9Image = nullptr;  // retained
    // The slices, each retained; null when the image has no pixels there.
    Sprite* _topLeftSprite = nullptr;
    Sprite* _topSprite = nullptr;
    Sprite* _topRightSprite = nullptr;
    Sprite* _leftSprite = nullptr;
    Sprite* _centerSprite = nullptr;
    Sprite* _rightSprite = nullptr;
    Sprite* _bottomLeftSprite = nullptr;
    Sprite* _bottomSprite = nullptr;
    Sprite* _bottomRightSprite = nullptr;

    bool _scale9Enabled = true;
    BlendFunc _blendFunc = BlendFunc::BLEND_STRAIGHT;

    // Unscaled sizes of the three slices the placing needs.
    Size _topLeftSize;
    Size _centerSize;
    Size _bottomRightSize;
    // Where the middle of the trimmed centre lies from the middle of the untrimmed one.
    Vec2 _centerOffset;

    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0;
    float _insetTop = 0;
    float _insetRight = 0;
    float _insetBottom = 0;

    // The existing slices in drawing order.
    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

    bool _flippedX = false;
    bool _flippedY = false;
    // The texture's nine-patch data gave the insets: its marker border is cut away.
    bool _isPatch9 = false;
    State _brightState = State::NORMAL;

private:
    // The four inset widths from the cap insets and the untrimmed size.
    void updateInsetWidths();
    // As widgets do: true when a bound script engine took the lifecycle event over.
    bool scriptHandledKeepingFlag(int nodeEventCode);
};

}  // namespace ui
}  // namespace fern
