/*
 * Gives a caller one letter of a label as a node that can be moved, scaled or tinted while the
 * label goes on drawing it in its batch. Label::getLetter makes the node on demand, keeps it in
 * _letters and ties it to a texture atlas and a quad index. From then on updateTransform and
 * updateColor write the node's corners and colours into that quad. After a new layout the pages
 * and indices can differ, so updateLetterSprites has to tie each kept letter to its new quad, or
 * it would overwrite another letter's.
 */
#include "text/LabelLetter.h"

#include <new>

#include "renderer/TextureAtlas.h"
#include "scene/SpriteBatchNode.h"
#include "text/Label.h"

namespace fern {

namespace {

// Whether the letter's index names a quad its atlas holds: a letter the label clipped away has none.
bool holdsQuad(TextureAtlas* atlas, int64_t index) {
    return atlas && index >= 0 && index < atlas->getTotalQuads();
}

}  // namespace

LabelLetter* LabelLetter::create() {
    return createWith(new (std::nothrow) LabelLetter(), &LabelLetter::init);
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createWith(new (std::nothrow) LabelLetter(), [&](LabelLetter* letter) {
        if (!letter->initWithTexture(texture, rect, rotated)) return false;
        letter->setVisible(false);
        return true;
    });
}

void LabelLetter::updateTransform() {
    if (isDirty()) {
        const Mat4& transform = getNodeToParentTransform();
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        // A flip swaps the ends of the rectangle, not the texture coordinates, so the picture is
        // mirrored within the same area.
        if (_flippedX) std::swap(x1, x2);
        if (_flippedY) std::swap(y1, y2);
        const float* m = transform.m;
        const float cr = m[0];
        const float sr = m[1];
        const float cr2 = m[5];
        const float sr2 = -m[4];
        // Applies the flat part of the column-major matrix. sr2 is the negated m[4] and is
        // subtracted, so the signs cancel and x becomes x * m[0] + y * m[4] + m[12]. With a scale
        // of 2 and a move to (10, 5), the corner (3, 4) lands on (16, 13).
        auto corner = [&](float x, float y) {
            return Vec3(x * cr - y * sr2 + m[12], x * sr + y * cr2 + m[13], _positionZ);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tr.vertices = corner(x2, y2);
        _quad.tl.vertices = corner(x1, y2);
        if (holdsQuad(_textureAtlas, _atlasIndex)) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    // Calls the version of Node directly, passing over that of Sprite, whose place the code above
    // takes. It runs for an unchanged letter too.
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    if (!holdsQuad(_textureAtlas, _atlasIndex)) return;
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With premultiplied alpha the colour is scaled by the opacity as well: a red of 200 at
    // opacity 128 becomes 100.
    if (_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

// ---- the label's side

Vec2 Label::letterPosition(const LetterInfo& info, const FontLetterDefinition& definition) const {
    // The result is the centre of the letter's box, while the layout keeps its upper left corner.
    // A letter at x 10 and 8 wide, on a line shifted by 20, is centred at 34. With _letterOffsetY
    // 40, y -4 and height 12, its centre is at 30.
    return Vec2(info.positionX + definition.width / 2 + _linesOffsetX[info.lineIndex],
                _letterOffsetY + info.positionY - definition.height / 2);
}

// Returns null for device-rendered text, an index out of range or a letter without a valid glyph.
// Pending content is updated before the index is tested, because the length and the letter records
// come from that layout. Asking again for the same index gives the same node.
LabelLetter* Label::getLetter(int letterIndex) {
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString) return nullptr;
    const LetterInfo& info = _lettersInfo[letterIndex];
    if (!info.valid) return nullptr;
    auto found = _letters.find(letterIndex);
    if (found != _letters.end()) return found->second;

    const FontLetterDefinition& definition = letterDefinition(info.utf16Char);
    LabelLetter* letter = nullptr;
    // A glyph without area, such as a space, still gets a node, but one with no atlas, so it
    // writes no quad.
    if (definition.width <= 0 || definition.height <= 0) {
        letter = LabelLetter::create();
    } else {
        letter = LabelLetter::createWithTexture(
            _fontAtlas->getTexture(definition.pageIndex),
            Rect(definition.u, definition.v, definition.width, definition.height));
        if (letter && definition.pageIndex < static_cast<int>(_batchNodes.size())) {
            letter->setTextureAtlas(_batchNodes.at(definition.pageIndex)->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
        }
    }
    if (!letter) return nullptr;
    letter->setPosition(letterPosition(info, definition));
    letter->setOpacity(_realOpacity);
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

void Label::updateLetterSprites() {
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        LabelLetter* letter = it->second;
        if (index >= _lengthOfString) {
            // The entry is erased first, which yields the next iterator while this one is still
            // valid. The qualified Node::removeChild then bypasses any override in Label, so
            // nothing else can touch _letters in the middle of the loop.
            it = _letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterInfo& info = _lettersInfo[index];
        const FontLetterDefinition& definition = letterDefinition(info.utf16Char);
        letter->setTexture(_fontAtlas->getTexture(definition.pageIndex));
        TextureAtlas* atlas =
            definition.pageIndex >= 0 && definition.pageIndex < static_cast<int>(_batchNodes.size())
                ? _batchNodes.at(definition.pageIndex)->getTextureAtlas()
                : nullptr;
        // Without an atlas, updateTransform and updateColor write nothing, so a letter that has no
        // quad in this layout cannot change the quad its old index now names.
        if (definition.width <= 0 || definition.height <= 0 || !holdsQuad(atlas, info.atlasIndex)) {
            letter->setTextureAtlas(nullptr);
        } else {
            const Rect rect(definition.u, definition.v, definition.width, definition.height);
            letter->setTextureRect(rect, false, rect.size);
            letter->setTextureAtlas(atlas);
            letter->setAtlasIndex(info.atlasIndex);
        }
        letter->setPosition(letterPosition(info, definition));
        ++it;
    }
}

}  // namespace fern
