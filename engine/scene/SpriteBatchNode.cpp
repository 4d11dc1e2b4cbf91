/*
 * Draws a tree of sprites that share one texture with a single batch command, by keeping one quad
 * per sprite in a texture atlas. Adding a sprite appends it and its sprite children to both the
 * atlas and _descendants, where a sprite's atlas index is also its place in the list. Removal and
 * sorting change the two together so that they stay in step. Each visit sorts if the order is
 * marked dirty, lets the children refresh their quads, then queues the command, so quads are drawn
 * in atlas order.
 */
#include "scene/SpriteBatchNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene/Sprite.h"

namespace fern {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* tex, int64_t capacity) {
    return createWith(new (std::nothrow) SpriteBatchNode(), [&](SpriteBatchNode* batchNode) {
        batchNode->initWithTexture(tex, capacity);
        return true;
    });
}

SpriteBatchNode::~SpriteBatchNode() {
    // The sprites may outlive this node; they must not reach its atlas.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    if (_textureAtlas) _textureAtlas->release();
}

bool SpriteBatchNode::init() {
    // A capacity of 0 makes initWithTexture fall back to DEFAULT_CAPACITY.
    return initWithTexture(createWith(new (std::nothrow) Texture2D()), 0);
}

// A null texture is accepted and gets straight blending. The atlas must exist before
// updateBlendFunc(), which reads the texture through it. A repeated call gives back the previous
// atlas first.
bool SpriteBatchNode::initWithTexture(Texture2D* tex, int64_t capacity) {
    _blendFunc =
        tex && tex->hasPremultipliedAlpha() ? BlendFunc::BLEND_PREMULTIPLIED : BlendFunc::BLEND_STRAIGHT;
    if (capacity <= 0) capacity = DEFAULT_CAPACITY;
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = new TextureAtlas();
    _textureAtlas->initWithTexture(tex, capacity);
    updateBlendFunc();
    _children.reserve(static_cast<size_t>(capacity));
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return true;
}

std::string SpriteBatchNode::getDescription() const {
    return stringFormat("<SpriteBatchNode | tag = %d>", _tag);
}

// ---- texture and blending

Texture2D* SpriteBatchNode::getTexture() const {
    return _textureAtlas->getTexture();
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// The node holds one reference to its atlas, released in the destructor, so a replacement is
// retained here and the old one released. Setting the current atlas again changes nothing.
void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) {
    if (textureAtlas == _textureAtlas) return;
    if (textureAtlas) textureAtlas->retain();
    if (_textureAtlas) _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = _textureAtlas->getTexture();
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::BLEND_PREMULTIPLIED : BlendFunc::BLEND_STRAIGHT;
    setOpacityModifyRGB(premultiplied);
}

// ---- adding

bool SpriteBatchNode::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be children of a batch node");
        return false;
    }
    if (sprite->getTexture() != _textureAtlas->getTexture()) {
        log("SpriteBatchNode: a sprite over another texture cannot join a batch node");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!accepts(child)) return;
    Node::addChild(child, zOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    if (!accepts(child)) return;
    Node::addChild(child, zOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    // Grows by about a third: 29 quads become (116 + 4) / 3 = 40. The added 4 makes even the
    // smallest sizes grow, 0 to 1 and 1 to 2, where a plain 4/3 would round back to the same
    // number.
    const int64_t quantity = (_textureAtlas->getCapacity() * 4 + 4) / 3;
    if (_textureAtlas->resizeCapacity(quantity)) return true;
    log("SpriteBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(quantity));
    return false;
}

// Puts the sprite at the end, then its children after it, depth first: with 3 sprites present, a
// sprite with two childless children takes index 3 and they take 4 and 5. This ignores z order, so
// the dirty flag makes the next sortAllChildren() put the quads in drawing order.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) return;

    _descendants.push_back(sprite);
    const auto index = static_cast<int64_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, int64_t index) {
    if (!sprite || index < 0) return;
    // One step may not reach the index: from a capacity of 29, index 60 needs 40, 54, then 73.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// ---- removing

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) return;
    // Done while the sprite is still a child, since Node::removeChild may drop the last reference
    // to it.
    removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    const int64_t atlasIndex = sprite->getAtlasIndex();
    // A sprite that never got a quad still has index -1 and has nothing to take out of the atlas.
    if (atlasIndex >= 0 && atlasIndex < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(atlasIndex);
    sprite->setBatchNode(nullptr);

    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Later sprites follow their quads down one place: after removing index 1 of four, indices
        // 2 and 3 become 1 and 2. The recursion below relies on this, as the sprite's children
        // then carry their new indices.
        for (auto next = it + 1; next != _descendants.end(); ++next)
            (*next)->setAtlasIndex((*next)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Must run before the children are released, while the pointers are still valid.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

// ---- reordering

void SpriteBatchNode::reorderChild(Node* child, int zOrder) {
    if (!child || zOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) return;
    _children.sort(nodeComparisonLess);
    if (!_children.empty()) {
        // Each subtree is sorted before indices are handed out, because updateAtlasIndex() takes
        // children in list order and expects negative z orders first.
        for (Node* child : _children) child->sortAllChildren();
        int64_t index = 0;
        for (Node* child : _children) updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

// Numbers a subtree in drawing order: children with negative z order, the sprite itself, then the
// rest. With *curIndex at 5 and childless children at z -1, 0 and 2, they get 5, 7 and 8 and the
// sprite gets 6. On return *curIndex is the next free index.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, int64_t* curIndex) {
    auto place = [this, sprite, curIndex] {
        const int64_t oldIndex = sprite->getAtlasIndex();
        sprite->setAtlasIndex(*curIndex);
        if (oldIndex != *curIndex) swap(oldIndex, *curIndex);
        ++*curIndex;
    };
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        place();
        return;
    }
    bool placed = false;
    if (children.at(0)->getLocalZOrder() >= 0) {
        place();
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place();
            placed = true;
        }
        updateAtlasIndex(static_cast<Sprite*>(child), curIndex);
    }
    // All children had a negative z order, so the sprite comes last, on top of them.
    if (!placed) place();
}

void SpriteBatchNode::swap(int64_t oldIndex, int64_t newIndex) {
    const auto count = static_cast<int64_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // The caller has already set the moved sprite's index; this gives the displaced one the
    // vacated place. It must precede the swap of pointers, while newIndex still refers to the
    // displaced sprite.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// ---- drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera()) return;
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textureAtlas->getTotalQuads() == 0) return;
    // Quads have to be current in the atlas before the command that draws them is queued.
    for (Node* child : _children) child->updateTransform();
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

}  // namespace fern
