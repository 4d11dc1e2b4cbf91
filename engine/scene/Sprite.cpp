/*
 * Keeps a textured rectangle as four corners with positions, texture coordinates and colours, and
 * gets it drawn in one of two ways. On its own, a sprite queues a triangles command from
 * _polyInfo, with positions local to the node. Under a batch node it writes its quad into the
 * shared atlas, with positions already transformed by updateTransform. Changes to the geometry are
 * therefore applied at once in the first case and mark the sprite dirty in the second.
 */
#include "scene/Sprite.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene/Animation.h"
#include "scene/AnimationCache.h"
#include "scene/SpriteBatchNode.h"
#include "scene/SpriteFrame.h"
#include "scene/SpriteFrameCache.h"

namespace fern {

const char* const Sprite::WHITE_TEXTURE_KEY = "/fn_2x2_white_image";

namespace {

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

// Rectangles are kept in points, but texture coordinates are divided by sizes in pixels: at a
// scale of 2, 50 x 30 points become 100 x 60 pixels.
Rect toPixels(const Rect& rect) {
    const float scale = contentScaleFactor();
    return Rect(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                rect.size.height * scale);
}

}  // namespace

// ---- creation

Sprite* Sprite::create() {
    return createWith(new (std::nothrow) Sprite(), &Sprite::init);
}

Sprite* Sprite::create(const std::string& filename) {
    return createWith(new (std::nothrow) Sprite(),
                      [&](Sprite* sprite) { return sprite->initWithFile(filename); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith(new (std::nothrow) Sprite(),
                      [&](Sprite* sprite) { return sprite->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createWith(new (std::nothrow) Sprite(),
                      [&](Sprite* sprite) { return sprite->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return nullptr;
    return createWith(new (std::nothrow) Sprite(),
                      [&](Sprite* sprite) { return sprite->initWithSpriteFrame(spriteFrame); });
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (_spriteFrame) _spriteFrame->release();
    if (_texture) _texture->release();
}

bool Sprite::init() {
    // The overload with a rectangle accepts a null texture, for which setTexture looks up the
    // shared white one; the overload without a rectangle returns false.
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        // Cleared first, because setTexture does nothing while a batch node is set and
        // setTextureRect would only mark the sprite dirty.
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        Node::setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad{};
        // The quad was just zeroed, which would make its corners transparent black.
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
        // The texture goes before the rectangle, since the texture coordinates are fractions of
        // its size.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // Must follow setBatchNode, which clears both flags. updateTransform skips a sprite that is
    // not dirty, so one that joins a batch later needs them set.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    const Size size = texture->getContentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    // The rectangle is set here without rotation; setSpriteFrame then sets it again with the
    // frame's rotation, offset and untrimmed size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(info.filename);
    if (!initWithTexture(texture)) return false;
    // Both settings follow initWithTexture, which fills _polyInfo and the content size from the
    // whole texture. The polygon's rectangle is in pixels, hence the division.
    _polyInfo = info;
    const float scale = contentScaleFactor();
    setContentSize(Size(info.rect.size.width / scale, info.rect.size.height / scale));
    return true;
}

// ---- texture, rectangle and frame

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    setTexture(texture);
    // When the file cannot be loaded the rectangle stays empty, and the call above falls back to
    // the white texture.
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        // The white image is built only when the cache has none under this key, so sprites without
        // a texture share it. Its 2 x 2 pixels of four bytes make the 16 bytes below.
        texture = cache->getTextureForKey(WHITE_TEXTURE_KEY);
        if (!texture) {
            static const unsigned char white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            auto* image = new (std::nothrow) Image();
            if (image) {
                if (image->initWithRawData(white, sizeof white, 2, 2, 8)) {
                    texture = cache->addImage(image, WHITE_TEXTURE_KEY);
                }
                image->release();
            }
        }
    }
    // In a batch the atlas decides the texture, so the sprite's own is left as it is.
    if (_batchNode) return;
    if (texture == _texture) return;
    // The new texture is retained before the old one is released, so that it cannot vanish in
    // between.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    // Reached only when the texture really changes, and then it replaces a blend function set
    // earlier by hand.
    updateBlendFunc();
}

Texture2D* Sprite::getTexture() const {
    return _texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    // The content size and _rect must be in place before the offset below, which is computed from
    // both.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    // Finds the lower left corner of the trimmed picture inside the untrimmed size. For a 60 x 40
    // rectangle in 100 x 80 with an offset of (5, -10), x is 5 + 20 = 25 and y is -10 + 20 = 10.
    // Flipped in x the offset becomes -5 and x is 15, which is the right margin of the unflipped
    // picture.
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    if (_batchNode) {
        setDirty(true);
    } else {
        setQuadPositions();
    }
    // Replaces a polygon set before, so a caller that wants one has to set it after this call.
    _polyInfo.setQuad(&_quad);
}

void Sprite::setQuadPositions() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    // These positions carry no transform and no flip; setTextureRect has just put the flips into
    // the texture coordinates.
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setVertexRect(const Rect& rect) {
    _rect = rect;
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    const Rect rect = toPixels(rectInPoints);
    // A batched sprite is drawn from the atlas's texture, so its size is the one to divide by.
    Texture2D* texture = _batchNode ? _textureAtlas->getTexture() : _texture;
    if (!texture) return;
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());
    // The coordinates now carry the flips; the positions carry any flip made after this.
    _texCoordsFlippedX = _flippedX;
    _texCoordsFlippedY = _flippedY;

    // A rotated frame lies on its side in the texture, so its width runs along v and its height
    // along u. For 60 x 40 pixels at the origin of a 200 x 200 texture, right is 40 / 200 = 0.2
    // and bottom is 60 / 200 = 0.3. Going right across the sprite means going down the texture, so
    // a flip in x swaps top and bottom.
    if (_rectRotated) {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.height) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.width) / height;
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = Tex2F(left, top);
        _quad.br.texCoords = Tex2F(left, bottom);
        _quad.tl.texCoords = Tex2F(right, top);
        _quad.tr.texCoords = Tex2F(right, bottom);
    } else {
        // The same rectangle unrotated gives right = 0.3 and bottom = 0.2. Since v grows downwards
        // in the image, the lower corners take bottom.
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.width) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.height) / height;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = Tex2F(left, bottom);
        _quad.br.texCoords = Tex2F(right, bottom);
        _quad.tl.texCoords = Tex2F(left, top);
        _quad.tr.texCoords = Tex2F(right, top);
    }
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    // A null frame, as from a name that is not found, leaves the sprite as it was.
    if (!newFrame) return;
    if (newFrame != _spriteFrame) {
        newFrame->retain();
        if (_spriteFrame) _spriteFrame->release();
        _spriteFrame = newFrame;
    }
    // Set before setTextureRect, which works out the picture's position from it.
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture) setTexture(texture);
    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
    // Comes last because setTextureRect has just put the plain quad in _polyInfo.
    if (newFrame->hasPolygonInfo()) _polyInfo = newFrame->getPolygonInfo();
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame) return _spriteFrame;
    const float scale = contentScaleFactor();
    // With no frame stored, one is built from the current state on each call and not kept. The
    // sizes are turned into pixels for it.
    return SpriteFrame::createWithTexture(_texture, toPixels(_rect), _rectRotated,
                                          _unflippedOffsetPositionFromCenter * scale,
                                          Size(_contentSize.width * scale, _contentSize.height * scale));
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame || !_texture) return false;
    Texture2D* texture = frame->getTexture();
    // Compares contents and not the frame object: another frame with the same rectangle, GL
    // texture name and offset counts as displayed.
    return frame->getRect().equals(_rect) && texture && texture->getName() == _texture->getName() &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, int64_t frameIndex) {
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) return;
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // Four frames allow the indexes 0 to 3. The negative test goes first, because the cast would
    // turn -1 into a huge number.
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames.size()) return;
    setSpriteFrame(frames.at(static_cast<size_t>(frameIndex))->getSpriteFrame());
}

// ---- flipping, blending and colour

void Sprite::setFlippedX(bool flippedX) {
    // Needed because the mirroring below undoes itself when it is applied twice.
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    for (int64_t i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        Vec3& position = _polyInfo.triangles.verts[i].vertices;
        // Mirrors each vertex about the middle of the content: with a width of 100, corners at 25
        // and 85 go to 75 and 15. The texture coordinates stay, so each corner takes its part of
        // the picture along. A later setTextureRect moves the flip from the positions into the
        // coordinates.
        position.x = _contentSize.width - position.x;
    }
    // In a batch the positions in the atlas are made by updateTransform, so the flip shows only
    // after that has run.
    if (_textureAtlas) setDirty(true);
}

void Sprite::setFlippedY(bool flippedY) {
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    for (int64_t i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        Vec3& position = _polyInfo.triangles.verts[i].vertices;
        // The same mirroring as in x, about half the content height.
        position.y = _contentSize.height - position.y;
    }
    if (_textureAtlas) setDirty(true);
}

void Sprite::updateBlendFunc() {
    // The blend function and the colour scaling go together: a texture with premultiplied alpha
    // needs vertex colours multiplied by the opacity too, and a straight one must not have them.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::BLEND_STRAIGHT;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

bool Sprite::isOpacityModifyRGB() const {
    return _opacityModifyRGB;
}

void Sprite::updateColor() {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        // Opacity 128 with red 200 gives 0.50196 * 200 = 100.39, which is cut down to 100. The
        // alpha itself is not scaled.
        const double alpha = _displayedOpacity / 255.0;
        color.r = static_cast<uint8_t>(alpha * color.r);
        color.g = static_cast<uint8_t>(alpha * color.g);
        color.b = static_cast<uint8_t>(alpha * color.b);
    }
    for (int64_t i = 0; i < _polyInfo.triangles.vertCount; ++i) _polyInfo.triangles.verts[i].colors = color;

    if (_batchNode) {
        // With a slot in the atlas the new colours go there at once; without one they wait for
        // updateTransform.
        if (_atlasIndex != -1) {
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

// ---- drawing

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_texture) return;
    // A sprite that fails the bounds test queues nothing, which saves the renderer the work.
    if (!_culling.isInsideBounds(renderer, transform, _contentSize, flags)) return;
    _trianglesCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, transform, flags);
    // The renderer gets the address of a member, so the sprite has to outlive the flush that draws
    // it.
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const {
    Texture2D* texture = _batchNode ? _textureAtlas->getTexture() : _texture;
    return stringFormat("<Sprite | Tag = %d, TextureID = %d>", _tag,
                        texture ? static_cast<int>(texture->getName()) : 0);
}

// ---- batch mode

SpriteBatchNode* Sprite::getBatchNode() const {
    return _batchNode;
}

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    _batchNode = spriteBatchNode;
    if (!_batchNode) {
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        // In a batch the corners held transformed positions, so leaving it has to bring the local
        // ones back.
        setQuadPositions();
    } else {
        // The atlas slot is not chosen here: _atlasIndex keeps its value until something else sets
        // it.
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
    }
}

void Sprite::updateTransform() {
    if (isDirty()) {
        // Stays null when the parent is the batch node itself, whose space is the one the
        // positions are wanted in.
        auto* parentSprite = _parent && _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            // With its corners on one point the quad has no area and draws nothing, yet keeps its
            // slot in the atlas. The flag lets child sprites hide as well when their turn comes.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!parentSprite) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                // Reads the parent's matrix as it stands, so a parent has to be updated before its
                // children.
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            float x1 = _offsetPosition.x;
            float y1 = _offsetPosition.y;
            float x2 = x1 + _rect.size.width;
            float y2 = y1 + _rect.size.height;
            // Mirror the positions for a flip the texture coordinates do not carry yet.
            if (_flippedX != _texCoordsFlippedX) std::swap(x1, x2);
            if (_flippedY != _texCoordsFlippedY) std::swap(y1, y2);
            const float* m = _transformToBatch.m;
            auto corner = [m, this](float x, float y) {
                // Applies the two-dimensional part of a column-major matrix, where m[12] and m[13]
                // hold the translation. With a scale of 2 and a shift of (10, 0), the point (5, 5)
                // goes to (20, 10). The depth is taken from _positionZ and not from the matrix.
                return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
            };
            _quad.bl.vertices = corner(x1, y1);
            _quad.br.vertices = corner(x2, y1);
            _quad.tl.vertices = corner(x1, y2);
            _quad.tr.vertices = corner(x2, y2);
        }
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        // Sprites further down build their batch matrices on this one, so theirs are out of date
        // too.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    // Ends the climb at sprites already marked, which keeps the recursion and the loop below from
    // repeating work.
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    // The ancestors are marked because sortAllChildren goes down only through sprites whose own
    // flag is set; an unmarked one would hide the change below it.
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::setIgnoreAnchorPointForPosition(bool value) {
    Node::setIgnoreAnchorPointForPosition(value);
}

// ---- children

void Sprite::addChild(Node* child, int zOrder, int tag) {
    if (_batchNode) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        // Checked before anything is changed, so a refused child leaves both the batch node and
        // the child list untouched.
        if (!sprite) {
            log("Sprite: only sprites can be children of a sprite in a batch node");
            return;
        }
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, tag);
}

void Sprite::addChild(Node* child, int zOrder, const std::string& name) {
    if (_batchNode) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (!sprite) {
            log("Sprite: only sprites can be children of a sprite in a batch node");
            return;
        }
        // The same steps as in the overload with a tag: the batch node first, then the ordinary
        // child list.
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, name);
}

void Sprite::reorderChild(Node* child, int zOrder) {
    // If the flag is already set, the ancestors have been marked before, and only the child's
    // order is left to change.
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (_batchNode) {
        // The atlas slot is given up first, since the base call may drop the last reference to the
        // child.
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        // Has to run while _children is still filled; the base call empties it.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    _children.sort(nodeComparisonLess);
    if (_batchNode) {
        // In a batch the order of the whole subtree counts, so the children sort theirs as well;
        // each returns at once when its own flag is clear.
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

}  // namespace fern
