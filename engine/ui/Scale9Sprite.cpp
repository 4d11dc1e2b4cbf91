/*
 * Shows one picture at any size, either whole or cut into nine slices whose corners keep their
 * size while the edges and centre stretch. The initialisers lead to updateWithSprite, which
 * records the picture's geometry and, with nine-slicing on, has createSlicedSprites cut the
 * slices. A size change merely marks the layout dirty, and the next visit places the slices before
 * drawing. A slice is held in a retained field and listed in _protectedChildren but has no parent,
 * so running state, colour, opacity and camera mask are handed on by hand.
 */
#include "ui/Scale9Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"

namespace fern {
namespace ui {

namespace {

// The part of `rect` inside `bounds`, empty (not negative) where they do not overlap.
Rect clipped(const Rect& rect, const Rect& bounds) {
    // With rect spanning 0 to 10 and bounds 4 to 50, the result starts at 4 with width 6. With
    // bounds 20 to 50, right - x is 10 - 20, which is raised to 0, and createSlicedSprites then
    // makes no sprite for that slice.
    const float x = std::max(rect.origin.x, bounds.origin.x);
    const float y = std::max(rect.origin.y, bounds.origin.y);
    const float right = std::min(rect.origin.x + rect.size.width, bounds.origin.x + bounds.size.width);
    const float top = std::min(rect.origin.y + rect.size.height, bounds.origin.y + bounds.size.height);
    return Rect(x, y, std::max(0.0f, right - x), std::max(0.0f, top - y));
}

// An image-space rectangle's place in a texture that stores the image turned a quarter turn, the image's
// top-left corner at `origin` and its untrimmed height `height`: the bounding box's origin under a rotation
// by pi/2 followed by a move to (origin.x + height, origin.y). Width and height stay as they were; the
// sprite made with the rotated flag turns them back.
Rect rotatedIntoTexture(const Rect& rect, const Vec2& origin, float height) {
    // With origin (100, 50), height 30 and rect (0, 0, 10, 8), the result is at (122, 50). Its
    // pixels cover 8 across and 10 down in the texture, so the image's top edge ends at x = 130,
    // the right side of the stored area.
    return Rect(origin.x + height - rect.origin.y - rect.size.height, origin.y + rect.origin.x,
                rect.size.width, rect.size.height);
}

// Ratio of a stretched length to the cell's own; a cell without extent cannot stretch and keeps scale 1.
float stretch(float length, float cell) {
    return cell > 0 ? length / cell : 1.0f;
}

}  // namespace

Scale9Sprite::Scale9Sprite() {
    // Centred on its position like every other node, so an owner that places it at its own centre finds the
    // picture there.
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

// The slices are stopped and their field references released before the list is emptied. The
// release of _scale9Image balances the retain in updateWithSprite.
Scale9Sprite::~Scale9Sprite() {
    cleanupSlicedSprites();
    if (_scale9Image) _scale9Image->release();
    _protectedChildren.clear();
}

Scale9Sprite* Scale9Sprite::create() {
    return createWith(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* sprite) { return sprite->init(); });
}

// ---- initialising

bool Scale9Sprite::init() {
    // Without a sprite the long overload returns at once, so the node starts with no picture and
    // can be given one later through setSpriteFrame or updateWithSprite.
    return init(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // The rectangle's own size doubles as the untrimmed size, so no trimmed margin is assumed. A
    // zero rectangle is resolved later to the whole texture.
    return init(Sprite::create(file), rect, false, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return init(Sprite::create(file), Rect::ZERO, false, Vec2::ZERO, Size::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return initWithFile(Rect::ZERO, file);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // A missing frame is accepted here and gives a node without a picture, whereas the variant
    // that looks a frame up by name reports failure.
    if (!frame) return init(nullptr, Rect::ZERO, false, Vec2::ZERO, Size::ZERO, capInsets);
    return init(Sprite::createWithSpriteFrame(frame), frame->getRect(), frame->isRotated(),
                frame->getOffset(), frame->getOriginalSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    return initWithSpriteFrame(frame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Scale9Sprite: no sprite frame named \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

// Settles which cap insets count before handing over to updateWithSprite. Insets recorded in the
// texture mark the picture as a nine-patch even when the caller brings its own, but they are used
// only if the caller's are zero. _isPatch9 must be set before the hand-over, because both the
// slicing and the content size depend on it.
bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    // True means the node is initialised, not that it has a picture. The result of
    // updateWithSprite below is likewise not passed on.
    if (!sprite) return true;
    Rect insets = capInsets;
    Texture2D* texture = sprite->getTexture();
    if (texture && texture->isContain9PatchInfo()) {
        const Rect& recorded = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
        if (!recorded.equals(Rect::ZERO)) {
            _isPatch9 = true;
            if (capInsets.equals(Rect::ZERO)) insets = recorded;
        }
    }
    updateWithSprite(sprite, rect, rotated, offset, originalSize, insets);
    return true;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    // Only the batch node's texture is used; the batch node itself is not kept. Without one the
    // node starts with no picture.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ---- the picture

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

// Replaces the picture and its recorded geometry, then rebuilds the slices if nine-slicing is on.
// A null sprite keeps the image already held but returns the blending to straight alpha. The
// result is false when there is no image or it has no frame, and by then the old slices are
// already gone. The sprite may be _scale9Image itself, as setCapInsets and setScale9Enabled pass
// it.
bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets) {
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    // createSlicedSprites overwrites the nine fields without releasing what they held, so the old
    // slices have to go first.
    cleanupSlicedSprites();
    _protectedChildren.clear();

    if (sprite) {
        updateBlendFunc(sprite->getTexture());
        SpriteFrame* frame = sprite->getSpriteFrame();
        if (!frame) return false;
        // The first sprite is adopted and retained. Later ones just lend their frame, so
        // _scale9Image stays the same object for the node's lifetime and keeps its other settings.
        if (!_scale9Image) {
            _scale9Image = sprite;
            _scale9Image->retain();
        } else {
            _scale9Image->setSpriteFrame(frame);
        }
    } else {
        _blendFunc = BlendFunc::BLEND_STRAIGHT;
        setOpacityModifyRGB(false);
    }
    if (!_scale9Image || !_scale9Image->getSpriteFrame()) return false;

    Rect spriteRect = rect;
    // A zero rectangle stands for the whole texture: for one of 64 by 32 it becomes (0, 0, 64,
    // 32), and with a zero original size the untrimmed size is 64 by 32 too.
    if (spriteRect.equals(Rect::ZERO)) {
        Texture2D* texture = _scale9Image->getTexture();
        const Size size = texture ? texture->getContentSize() : Size::ZERO;
        spriteRect = Rect(0, 0, size.width, size.height);
    }
    const Size untrimmed = originalSize.equals(Size::ZERO) ? spriteRect.size : originalSize;

    _spriteRect = spriteRect;
    _offset = offset;
    _spriteFrameRotated = rotated;
    _originalSize = untrimmed;
    _preferredSize = untrimmed;
    // This copy is the one the slicing uses, and createSlicedSprites may replace zero insets in it
    // with thirds. _capInsets keeps what the setters were given.
    _capInsetsInternal = capInsets;

    if (_scale9Enabled) createSlicedSprites();

    // Blending and shader go on after the slicing, since freshly made slices have neither yet.
    applyBlendFunc();
    setState(_brightState);

    // A nine-patch carries a marker border one unit wide on each side, which is not part of the
    // visible size: 34 by 34 becomes 32 by 32. Setting the size also marks the positions dirty, so
    // the new slices are laid out on the next visit.
    const float border = _isPatch9 ? 2.0f : 0.0f;
    setContentSize(Size(untrimmed.width - border, untrimmed.height - border));

    // New slices know nothing of the node's colour and opacity, so the values read at the top are
    // set again once an earlier build has been completed.
    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

// A null frame leaves the present picture alone. Otherwise the content size becomes the new
// frame's untrimmed size, and the inset widths are worked out last because they need the
// _originalSize that updateWithSprite has just stored.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    Sprite* sprite = Sprite::createWithTexture(frame->getTexture());
    updateWithSprite(sprite, frame->getRect(), frame->isRotated(), frame->getOffset(),
                     frame->getOriginalSize(), capInsets);
    _capInsets = capInsets;
    updateInsetWidths();
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // The rebuild sets the content size back to the picture's untrimmed size, so the current one
    // is saved here and put back at the end.
    const Size contentSize = _contentSize;
    updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize, capInsets);
    _capInsets = capInsets;
    updateInsetWidths();
    setContentSize(contentSize);
}

// The cap insets are the centre rectangle measured from the top left, so the right and bottom
// widths are what remains. For an original of 90 by 60 and insets (30, 20, 40, 10), left is 30,
// top 20, right 90 - 30 - 40 = 20 and bottom 60 - 20 - 10 = 30.
void Scale9Sprite::updateInsetWidths() {
    _insetLeft = _capInsets.origin.x;
    _insetTop = _capInsets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - _capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - _capInsets.size.height;
}

void Scale9Sprite::setPreferredSize(const Size& size) {
    setContentSize(size);
    _preferredSize = size;
}

// ---- slicing

void Scale9Sprite::createSlicedSprites() {
    // Cuts in untrimmed image coordinates, clips to the pixels that exist, then maps into the
    // texture. Take an original of 90 by 90 stored trimmed as (200, 100, 80, 80) with zero offset
    // and insets: trim is (5, 5), origin (195, 95) and each cell 30 by 30. The top-left cell is
    // clipped to (5, 5, 25, 25) and lands at (200, 100) in the texture.
    const float width = _originalSize.width;
    const float height = _originalSize.height;
    const Rect& rect = _spriteRect;

    // Where the trimmed rectangle lies inside the untrimmed image.
    const Vec2 trim(std::floor(_offset.x + (width - rect.size.width) / 2),
                    std::floor(_offset.y + (height - rect.size.height) / 2));
    if (_capInsetsInternal.equals(Rect::ZERO)) {
        _capInsetsInternal = Rect(width / 3, height / 3, width / 3, height / 3);
    }
    // The untrimmed image's top-left corner in the texture.
    const Vec2 origin = _spriteFrameRotated ? Vec2(rect.origin.x - trim.y, rect.origin.y - trim.x)
                                            : Vec2(rect.origin.x - trim.x, rect.origin.y - trim.y);

    const float left = _capInsetsInternal.origin.x;
    const float top = _capInsetsInternal.origin.y;
    const float centerWidth = _capInsetsInternal.size.width;
    const float centerHeight = _capInsetsInternal.size.height;
    const float rightWidth = width - (left + centerWidth);
    const float bottomHeight = height - (top + centerHeight);

    enum { TL, T, TR, L, C, R, BL, B, BR, COUNT };
    // In the untrimmed image, origin top left, y down.
    Rect slices[COUNT] = {
        Rect(0, 0, left, top),
        Rect(left, 0, centerWidth, top),
        Rect(left + centerWidth, 0, rightWidth, top),
        Rect(0, top, left, centerHeight),
        Rect(left, top, centerWidth, centerHeight),
        Rect(left + centerWidth, top, rightWidth, centerHeight),
        Rect(0, top + centerHeight, left, bottomHeight),
        Rect(left, top + centerHeight, centerWidth, bottomHeight),
        Rect(left + centerWidth, top + centerHeight, rightWidth, bottomHeight),
    };
    // Copied before the clipping: the layout counts the full cells, so a transparent margin that
    // was trimmed away still takes up its room.
    Rect topLeftWhole = slices[TL];
    Rect centerWhole = slices[C];
    Rect bottomRightWhole = slices[BR];

    // Only the trimmed rectangle has pixels; insets beyond the image on both axes are taken as they are.
    if (left + centerWidth <= width || top + centerHeight <= height) {
        const Rect pixels(trim.x, trim.y, rect.size.width, rect.size.height);
        for (Rect& slice : slices) slice = clipped(slice, pixels);
    }

    // From here on the rectangles are in texture coordinates, while their widths and heights
    // remain those of the upright image in both branches.
    if (_spriteFrameRotated) {
        for (Rect& slice : slices) slice = rotatedIntoTexture(slice, origin, height);
        topLeftWhole = rotatedIntoTexture(topLeftWhole, origin, height);
        centerWhole = rotatedIntoTexture(centerWhole, origin, height);
        bottomRightWhole = rotatedIntoTexture(bottomRightWhole, origin, height);
    } else {
        for (Rect& slice : slices) slice.origin += origin;
        topLeftWhole.origin += origin;
        centerWhole.origin += origin;
        bottomRightWhole.origin += origin;
    }

    _topLeftSize = topLeftWhole.size;
    _centerSize = centerWhole.size;
    _bottomRightSize = bottomRightWhole.size;
    // The corners give up the marker border just as the content size does. With a 34-wide picture
    // and 10-wide corners, the content is 32 and the corners 9 each, leaving 14 for the centre,
    // which is its own width, so the natural size has scale 1.
    if (_isPatch9) {
        _topLeftSize = Size(_topLeftSize.width - 1, _topLeftSize.height - 1);
        _bottomRightSize = Size(_bottomRightSize.width - 1, _bottomRightSize.height - 1);
    }

    // How far clipping moved the middle of the centre slice from the middle of its full cell, with
    // y up as in node space. A cell from 30 to 60 clipped to 40 to 60 has its middle at 50 instead
    // of 45, an offset of 5. In a turned frame texture y runs along image x and texture x runs up
    // the image, hence the swapped axes and extents.
    const Rect& c = slices[C];
    const Rect& o = centerWhole;
    if (_spriteFrameRotated) {
        const float dx = c.origin.x + c.size.height / 2 - (o.origin.x + o.size.height / 2);
        const float dy = o.origin.y + o.size.width / 2 - (c.origin.y + c.size.width / 2);
        _centerOffset = Vec2(-dy, dx);
    } else {
        _centerOffset = Vec2(c.origin.x + c.size.width / 2 - (o.origin.x + o.size.width / 2),
                             o.origin.y + o.size.height / 2 - (c.origin.y + c.size.height / 2));
    }

    if (_isPatch9) {
        // Drop the one-point marker border: {dx, dy, dw, dh} per slice, for upright and turned frames.
        struct Trim {
            float x, y, w, h;
        };
        static const Trim kUpright[COUNT] = {
            {1, 1, -1, -1}, {0, 1, 0, -1},  {0, 1, -1, -1}, {1, 0, -1, 0},  {0, 0, 0, 0},
            {0, 0, -1, 0},  {1, 0, -1, -1}, {0, 0, 0, -1},  {0, 0, -1, -1},
        };
        static const Trim kTurned[COUNT] = {
            {0, 1, -1, -1}, {0, 0, 0, -1},  {0, 0, -1, -1}, {0, 1, -1, 0},  {0, 0, 0, 0},
            {0, 0, -1, 0},  {1, 1, -1, -1}, {1, 0, 0, -1},  {1, 0, -1, -1},
        };
        // A border on the low side of a texture axis needs the origin moved as well as the size
        // cut; on the high side cutting the size is enough. Upright, the top-left slice moves by
        // (1, 1). Turned, the image's top lies at high x, so it moves by (0, 1). The centre row is
        // all zeros, so the offset computed above still holds.
        const Trim* table = _spriteFrameRotated ? kTurned : kUpright;
        for (int i = 0; i < COUNT; ++i) {
            slices[i] = Rect(slices[i].origin.x + table[i].x, slices[i].origin.y + table[i].y,
                             slices[i].size.width + table[i].w, slices[i].size.height + table[i].h);
        }
    }

    Texture2D* texture = _scale9Image->getTexture();
    const auto make = [&](int index, Sprite*& field) {
        const Rect& slice = slices[index];
        // An empty slice gets no sprite and its field stays null, which is why the code using
        // these fields tests them. A slice clipped to nothing may even be at -1 after the border
        // is dropped.
        if (slice.size.width <= 0 || slice.size.height <= 0) return;
        field = Sprite::createWithTexture(texture, slice, _spriteFrameRotated);
        if (!field) return;
        // This reference belongs to the field and is given back in cleanupSlicedSprites.
        field->retain();
        _protectedChildren.pushBack(field);
        _reorderProtectedChildDirty = true;
    };
    make(C, _centerSprite);
    make(T, _topSprite);
    make(B, _bottomSprite);
    make(L, _leftSprite);
    make(R, _rightSprite);
    make(TL, _topLeftSprite);
    make(TR, _topRightSprite);
    make(BL, _bottomLeftSprite);
    make(BR, _bottomRightSprite);
}

// Stops the slices and gives up the field references, leaving _protectedChildren as it is; each
// caller empties that list afterwards.
void Scale9Sprite::cleanupSlicedSprites() {
    Sprite* const exitOrder[] = {_topLeftSprite,    _topSprite,         _topRightSprite,
                                 _leftSprite,       _centerSprite,      _rightSprite,
                                 _bottomLeftSprite, _bottomRightSprite, _bottomSprite};
    for (Sprite* slice : exitOrder) {
        // No parent will stop a slice, so it is done here before the release. Each one is asked,
        // because a slice cut after the node's onEnter was not started by it.
        if (slice && slice->isRunning()) slice->onExit();
    }
    Sprite** const fields[] = {&_topLeftSprite,    &_topSprite,    &_topRightSprite,
                               &_leftSprite,       &_centerSprite, &_rightSprite,
                               &_bottomLeftSprite, &_bottomSprite, &_bottomRightSprite};
    for (Sprite** field : fields) {
        if (*field) (*field)->release();
        *field = nullptr;
    }
}

// Scales the centre cell to fill what the fixed corners leave, in node space with y up. For
// content of 100 by 50, corners of 20 by 10 and a centre of 20 by 10, both scales are 3, the right
// column starts at x = 80, the top row at y = 40 and the middle is at (50, 25).
void Scale9Sprite::updatePositions() {
    const float horizontal =
        stretch(_contentSize.width - _topLeftSize.width - _bottomRightSize.width, _centerSize.width);
    const float vertical =
        stretch(_contentSize.height - _topLeftSize.height - _bottomRightSize.height, _centerSize.height);

    const float stretchedWidth = _centerSize.width * horizontal;
    const float stretchedHeight = _centerSize.height * vertical;
    const float leftWidth = _topLeftSize.width;
    const float bottomHeight = _bottomRightSize.height;
    // The offset was measured at natural size and has to grow with the cell: 5 at scale 3 becomes
    // 15.
    const Vec2 centerOffset(_centerOffset.x * horizontal, _centerOffset.y * vertical);

    const float middleX = leftWidth + stretchedWidth / 2 + centerOffset.x;
    const float middleY = bottomHeight + stretchedHeight / 2 + centerOffset.y;
    const float rightX = leftWidth + stretchedWidth;
    const float topY = bottomHeight + stretchedHeight;

    // Corners are anchored at the point where they touch the centre cell. A corner clipped from 30
    // to 25 therefore still meets its neighbours, and the trimmed margin falls on the outside.
    if (_bottomLeftSprite) {
        _bottomLeftSprite->setAnchorPoint(Vec2(1, 1));
        _bottomLeftSprite->setPosition(leftWidth, bottomHeight);
    }
    if (_bottomRightSprite) {
        _bottomRightSprite->setAnchorPoint(Vec2(0, 1));
        _bottomRightSprite->setPosition(rightX, bottomHeight);
    }
    if (_topLeftSprite) {
        _topLeftSprite->setAnchorPoint(Vec2(1, 0));
        _topLeftSprite->setPosition(leftWidth, topY);
    }
    if (_topRightSprite) {
        _topRightSprite->setAnchorPoint(Vec2(0, 0));
        _topRightSprite->setPosition(rightX, topY);
    }
    // Edges stretch along their length alone and keep their thickness. They share the centre's
    // middle, offset included, so that they stay lined up with it.
    if (_leftSprite) {
        _leftSprite->setAnchorPoint(Vec2(1, 0.5f));
        _leftSprite->setPosition(leftWidth, middleY);
        _leftSprite->setScaleY(vertical);
    }
    if (_rightSprite) {
        _rightSprite->setAnchorPoint(Vec2(0, 0.5f));
        _rightSprite->setPosition(rightX, middleY);
        _rightSprite->setScaleY(vertical);
    }
    if (_topSprite) {
        _topSprite->setAnchorPoint(Vec2(0.5f, 0));
        _topSprite->setPosition(middleX, topY);
        _topSprite->setScaleX(horizontal);
    }
    if (_bottomSprite) {
        _bottomSprite->setAnchorPoint(Vec2(0.5f, 1));
        _bottomSprite->setPosition(middleX, bottomHeight);
        _bottomSprite->setScaleX(horizontal);
    }
    if (_centerSprite) {
        _centerSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        _centerSprite->setPosition(middleX, middleY);
        _centerSprite->setScaleX(horizontal);
        _centerSprite->setScaleY(vertical);
    }
}

// Puts the image's anchor at the same fraction of the content box: with anchor (0.5, 0.5) and
// content of 100 by 50 it goes to (50, 25).
void Scale9Sprite::adjustScale9ImagePosition() {
    if (!_scale9Image) return;
    const Vec2& anchor = _scale9Image->getAnchorPoint();
    _scale9Image->setPosition(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
}

// Called on each visit but works only when a flag is set, so several size changes between two
// visits cost one layout.
void Scale9Sprite::sortAllProtectedChildren() {
    if (_positionsAreDirty) {
        updatePositions();
        adjustScale9ImagePosition();
        _positionsAreDirty = false;
    }
    if (_reorderProtectedChildDirty) {
        _protectedChildren.sort(nodeComparisonLess);
        _reorderProtectedChildDirty = false;
    }
}

// Switching on rebuilds the slices through updateWithSprite, which also takes the content size
// back to the untrimmed size. Switching off drops them, and visit then draws the whole image. The
// flag has to change first because updateWithSprite reads it to decide whether to slice.
void Scale9Sprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    cleanupSlicedSprites();
    _protectedChildren.clear();
    markTransformDirty();
    if (_scale9Enabled && _scale9Image) {
        updateWithSprite(_scale9Image, _spriteRect, _spriteFrameRotated, _offset, _originalSize,
                         _capInsetsInternal);
    }
    _positionsAreDirty = true;
}

// ---- look

void Scale9Sprite::setState(State state) {
    const char* program = state == State::GRAY ? GLProgram::ShaderName::UI_GRAYSCALE
                                               : GLProgram::ShaderName::POSITION_TEXTURE_COLOR_NO_MVP;
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(program);
    // The whole image gets the program even while the slices are shown, so that turning
    // nine-slicing off keeps the look. updateWithSprite calls this again with the stored state for
    // new slices.
    if (_scale9Image) _scale9Image->setGLProgramState(programState);
    if (_scale9Enabled) {
        for (Node* slice : _protectedChildren) slice->setGLProgramState(programState);
    }
    _brightState = state;
}

// Chooses the blending without applying it; applyBlendFunc does that. Premultiplied colours
// already contain their alpha, so opacity has to scale the RGB values as well. No texture counts
// as straight alpha.
void Scale9Sprite::updateBlendFunc(Texture2D* texture) {
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::BLEND_PREMULTIPLIED : BlendFunc::BLEND_STRAIGHT;
    setOpacityModifyRGB(premultiplied);
}

void Scale9Sprite::applyBlendFunc() {
    if (_scale9Image) _scale9Image->setBlendFunc(_blendFunc);
    for (Sprite* slice : {_topLeftSprite, _topSprite, _topRightSprite, _leftSprite, _centerSprite,
                          _rightSprite, _bottomLeftSprite, _bottomSprite, _bottomRightSprite}) {
        if (slice) slice->setBlendFunc(_blendFunc);
    }
}

// Holds until the next updateWithSprite, which chooses the blending from the texture again;
// setCapInsets and setSpriteFrame both lead there.
void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    applyBlendFunc();
}

const BlendFunc& Scale9Sprite::getBlendFunc() const {
    return _blendFunc;
}

// ---- node

void Scale9Sprite::setContentSize(const Size& contentSize) {
    Node::setContentSize(contentSize);
    _positionsAreDirty = true;
}

void Scale9Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    // The whole image follows the node's anchor and is moved to match on the next visit. Slices
    // have anchors of their own, fixed by updatePositions.
    if (!_scale9Enabled && _scale9Image) {
        _scale9Image->setAnchorPoint(anchorPoint);
        _positionsAreDirty = true;
    }
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returning before the matrix push keeps push and pop paired. A pending layout waits until the
    // node is visible again.
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();
    // The slices when nine-slicing, else the one whole image, sit between the ordinary children behind
    // and in front, like a protected node's renderers.
    auto drawSelf = [&] {
        if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    };
    visitChildren(_children, renderer, flags, [&] {
        if (_scale9Enabled) {
            visitChildren(_protectedChildren, renderer, flags, drawSelf);
            return;
        }
        // The image's own z order decides whether it goes before or after the node's draw; zero
        // counts as after.
        if (_scale9Image && _scale9Image->getLocalZOrder() < 0)
            _scale9Image->visit(renderer, _modelViewTransform, flags);
        drawSelf();
        if (_scale9Image && _scale9Image->getLocalZOrder() >= 0)
            _scale9Image->visit(renderer, _modelViewTransform, flags);
    });

    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

// True when a script has dealt with the event, in which case the caller skips both Node's handling
// and the slices. Only the lowest bit of the answer counts: 3 means handled, 2 does not. A node
// not bound to a script never asks the engine.
bool Scale9Sprite::scriptHandledKeepingFlag(int nodeEventCode) {
    return _scriptType == kScriptTypeBound &&
           (ScriptEngineManager::sendNodeEventGuardedKeepingFlag(this, nodeEventCode) & 1) != 0;
}

// The slices have no parent: they run and stop with the node by hand.

void Scale9Sprite::onEnter() {
    if (scriptHandledKeepingFlag(kNodeOnEnter)) return;
    Node::onEnter();
    for (Node* slice : _protectedChildren) slice->onEnter();
}

void Scale9Sprite::onEnterTransitionDidFinish() {
    if (scriptHandledKeepingFlag(kNodeOnEnterTransitionDidFinish)) return;
    Node::onEnterTransitionDidFinish();
    for (Node* slice : _protectedChildren) slice->onEnterTransitionDidFinish();
}

void Scale9Sprite::onExit() {
    if (scriptHandledKeepingFlag(kNodeOnExit)) return;
    Node::onExit();
    for (Node* slice : _protectedChildren) slice->onExit();
}

void Scale9Sprite::onExitTransitionDidStart() {
    if (scriptHandledKeepingFlag(kNodeOnExitTransitionDidStart)) return;
    Node::onExitTransitionDidStart();
    for (Node* slice : _protectedChildren) slice->onExitTransitionDidStart();
}

// The node's own life-cycle step, passed on to the slices. Unlike cleanupSlicedSprites it does not
// release them.
void Scale9Sprite::cleanup() {
    if (scriptHandledKeepingFlag(kNodeOnCleanup)) return;
    Node::cleanup();
    for (Node* slice : _protectedChildren) slice->cleanup();
}

// Multiplies the node's colour by the parent's, cutting off fractions: 200 under 128 gives 100.
// The image and slices take the result whatever the cascade setting, since they are the node's own
// picture; ordinary children get it only when cascading is on.
void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_scale9Image) _scale9Image->updateDisplayedColor(_displayedColor);
    for (Node* slice : _protectedChildren) slice->updateDisplayedColor(_displayedColor);
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

// Follows the same path as the colour: 128 under a parent of 128 gives 64, and a parent of 255
// leaves the value unchanged.
void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_scale9Image) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    for (Node* slice : _protectedChildren) slice->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

// White is the neutral factor, so children, slices and image return to their own colours. The
// node's own displayed colour is not touched here.
void Scale9Sprite::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* slice : _protectedChildren) slice->updateDisplayedColor(Color3B::WHITE);
    if (_scale9Image) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
    // The image keeps the opacity it was last given.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
    for (Node* slice : _protectedChildren) slice->updateDisplayedOpacity(255);
}

void Scale9Sprite::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_scale9Image) _scale9Image->setCameraMask(mask, applyChildren);
    // Slices take the mask whatever applyChildren says, because they are part of this node's
    // picture and not its children.
    for (Node* slice : _protectedChildren) slice->setCameraMask(mask, true);
}

// ---- flipping

void Scale9Sprite::setFlippedX(bool flippedX) {
    // Read before the flag changes, because getScaleX interprets the stored value through it. At
    // scale 2, flipping stores -2 and getScaleX still answers 2; read afterwards it would give -2,
    // and 2 would be stored again with no visible flip.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

// A flip exists solely as the sign of the scale stored in Node. Setter and getter both apply it,
// so callers see the scale they set.
void Scale9Sprite::setScaleX(float scaleX) {
    Node::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Scale9Sprite::getScaleX() const {
    const float stored = Node::getScaleX();
    return _flippedX ? -stored : stored;
}

void Scale9Sprite::setScaleY(float scaleY) {
    Node::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Scale9Sprite::getScaleY() const {
    const float stored = Node::getScaleY();
    return _flippedY ? -stored : stored;
}

// Goes through the overrides for x and y so that a flip survives; z has no flip.
void Scale9Sprite::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

float Scale9Sprite::getScale() const {
    // Answers for x alone, even if y has been given a different scale.
    return getScaleX();
}

void Scale9Sprite::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

}  // namespace ui
}  // namespace fern
