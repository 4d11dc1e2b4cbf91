/*
 * Turns a string into drawable text, either as quads cut from font atlas pages or, for a system
 * font, as one sprite with an optional shadow sprite. The setters for text, size and alignment
 * only record values and mark the content dirty; updateContent, run by visit or by a size query,
 * then rebuilds the layout or the sprite. Each font source setter gets one atlas reference from
 * FontAtlasCache and hands it to setFontAtlas, which owns it from then on. The batch nodes draw
 * from that atlas's textures, so they are dropped before the reference is released. visit keeps
 * the transforms current, and draw queues the render command.
 */
#include "text/Label.h"

#include <algorithm>

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "text/Font.h"
#include "text/FontAtlasCache.h"
#include "text/FontFreeType.h"
#include "text/LabelLetter.h"

namespace fern {

namespace {

// Room for this many quads in a fresh page batch; it grows as letters are added.
constexpr int kBatchNodeCapacity = 29;

}  // namespace

// ---- creation

Label* Label::create() {
    return createWith(new (std::nothrow) Label());
}

// The setters leave the label dirty rather than rendering anything, so the text sprite is made at
// the first visit or size query, once for all four values.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    return createWith(new (std::nothrow) Label(hAlignment, vAlignment), [&](Label* label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    // Assigned after reset(), which puts the alignment back to left and top and would wipe the
    // arguments if it ran later.
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    // Decides whether an atlas event concerns this label: the event's user data must be the very
    // atlas held, and the label must use a TTF font. Bitmap font and character map labels ignore
    // both events.
    auto holdsThisTTFAtlas = [this](EventCustom* event) {
        return _fontAtlas && _currentLabelType == LabelType::TTF && event->getUserData() == _fontAtlas;
    };
    _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS,
                                                        [this, holdsThisTTFAtlas](EventCustom* event) {
                                                            if (!holdsThisTTFAtlas(event)) return;
                                                            // Letter sprites and batches let go of the page
                                                            // textures first; the atlas reference goes last.
                                                            for (auto& letter : _letters)
                                                                letter.second->setTexture(nullptr);
                                                            clearBatchNodes();
                                                            // The pointer stays until the reset event
                                                            // replaces it.
                                                            FontAtlasCache::releaseFontAtlas(_fontAtlas);
                                                        });
    // Kept: the director's reset lets go of every listener, and this label may outlive it.
    if (_purgeTextureListener) _purgeTextureListener->retain();
    getEventDispatcher()->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
    _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS,
                                                        [this, holdsThisTTFAtlas](EventCustom* event) {
                                                            if (!holdsThisTTFAtlas(event)) return;
                                                            // The purge handler already gave this reference
                                                            // back, so the old pointer serves only for the
                                                            // comparison above. It must be null before
                                                            // setTTFConfig runs, or setFontAtlas would release
                                                            // it a second time, or take a new atlas at the same
                                                            // address for the one already held.
                                                            _fontAtlas = nullptr;
                                                            // If the font can no longer be loaded, this resets
                                                            // the whole label and clears _letters, so the loop
                                                            // below finds nothing to walk.
                                                            setTTFConfig(_fontConfig);
                                                            for (auto& letter : _letters)
                                                                getLetter(letter.first);
                                                        });
    if (_resetTextureListener) _resetTextureListener->retain();
    getEventDispatcher()->addEventListenerWithFixedPriority(_resetTextureListener, 2);
    // Set once: holding only the label, the function needs no allocation of its own.
    _customCommand.func = [this] { onDraw(_drawTransform, _drawTransformUpdated); };
}

Label::~Label() {
    _horizontalKernings.reset();
    if (_fontAtlas) {
        // Children and batches go before the atlas whose textures they show. A label without an
        // atlas skips this block.
        Node::removeAllChildrenWithCleanup(true);
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    // Both callbacks capture this label, so the dispatcher must forget them before the object is
    // gone. The release calls below then balance the retains taken in the constructor.
    getEventDispatcher()->removeEventListener(_purgeTextureListener);
    getEventDispatcher()->removeEventListener(_resetTextureListener);
    if (_purgeTextureListener) _purgeTextureListener->release();
    if (_resetTextureListener) _resetTextureListener->release();
    if (_textSprite) _textSprite->release();
    if (_shadowNode) _shadowNode->release();
}

// Returns the label to its default state, text, colours and alignment included. The constructor
// uses it for the first set-up and the font setters when a font fails to load, so a setting added
// to the class needs its default here too. The anchor point and the atlas event listeners are left
// as they are.
void Label::reset() {
    if (_textSprite) _textSprite->release();
    _textSprite = nullptr;
    if (_shadowNode) _shadowNode->release();
    _shadowNode = nullptr;
    Node::removeAllChildrenWithCleanup(true);
    // Cleared by hand because the call above goes straight to Node's version, which knows nothing
    // of the letter map.
    _letters.clear();
    clearBatchNodes();
    _lettersInfo.clear();
    if (_fontAtlas) FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = nullptr;

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();

    // Replaced before _customGlyphs is cleared, since its customGlyphs pointer may point into that
    // string.
    _fontConfig = TTFConfig();
    _customGlyphs.clear();
    _outlineSize = 0;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;

    _horizontalKernings.reset();
    _additionalKerning = 0;
    _lineHeight = 0;
    _lineSpacing = 0;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0;
    _labelHeight = 0;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _shadowDirty = false;
    _shadowEnabled = false;
    _useDistanceField = false;
    _useA8Shader = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _culling = BoundsCulling();
}

void Label::clearBatchNodes() {
    _batchNodes.clear();
}

// ---- font sources

bool Label::outlineHeld(int outlineSize) {
    int radius;
    // Zero or a negative size means no outline, which is always accepted; only a positive size is
    // tested against the stroker's range. The radius itself is not used here.
    if (outlineSize <= 0 || FontFreeType::outlineRadius(outlineSize, radius)) return true;
    log("Label: an outline of %d points is refused: no outline that wide can be drawn", outlineSize);
    return false;
}

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // The configuration may point into this label's own copy of the glyphs: copy before anything is reset.
    const std::string customGlyphs = ttfConfig.customGlyphs ? ttfConfig.customGlyphs : "";
    // A working copy, so the outline can be swapped for the current one without touching the
    // caller's configuration, which may be _fontConfig itself when the reset event calls in.
    TTFConfig config = ttfConfig;
    config.customGlyphs = ttfConfig.customGlyphs ? customGlyphs.c_str() : nullptr;
    // Only the outline is refused: the label keeps the one it has, in the font asked for.
    if (!outlineHeld(config.outlineSize)) config.outlineSize = _fontConfig.outlineSize;
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    // Failure costs more than the font: reset() also drops the text, colours, dimensions and
    // alignment, so a caller that goes on with the label has to set them again. The other font
    // source setters do the same.
    if (!atlas) {
        reset();
        return false;
    }
    _systemFontDirty = false;
    // Set before setFontAtlas, which reads the type: for TTF it leaves the effect and the shader
    // alone, and both are settled below once the outline is known.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);

    _customGlyphs = customGlyphs;
    _fontConfig = config;
    // config.customGlyphs points at the local string, which dies on return, so the stored pointer
    // is aimed at the label's own copy. The null test still holds when ttfConfig is _fontConfig
    // itself, because the assignment above keeps a null pointer null and a set one set.
    _fontConfig.customGlyphs = ttfConfig.customGlyphs ? _customGlyphs.c_str() : nullptr;
    // An outline wins over a distance field. Outlined glyphs carry two channels, outline and fill,
    // so neither the distance field nor the single-channel A8 shader fits them.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        reset();
        return false;
    }
    _bmFontPath = bmfontFilePath;
    // The type has to be in place before setFontAtlas, which for anything but TTF drops the
    // outline effect and updates the shader program itself.
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

bool Label::setCharMap(const std::string& plistFile) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas);
    return true;
}

// Only marks the change. The next updateContent gives up any font atlas the label holds and
// renders the text as a system font sprite, so several font changes in a row cost one rebuild.
void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    _systemFontDirty = true;
}

// Takes over the caller's reference to the atlas: it is either kept until the atlas is replaced
// or, when this atlas is already held, given straight back, so the label holds exactly one. In
// that second case the shader flags and the layout stay as they were.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas && atlas == _fontAtlas) {
        // The cache handed out one more reference to the atlas already held.
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    if (_fontAtlas) {
        clearBatchNodes();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _fontAtlas = atlas;
    if (_fontAtlas) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// ---- text and geometry

void Label::setString(const std::string& text) {
    // Compared with the last text passed in, even one that failed to convert, so repeating an
    // invalid string neither logs again nor causes another layout.
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    // Converted into a kept buffer, so a text that changes every frame allocates nothing once it has grown.
    if (utf8ToUtf16(_utf8Text, _convertedText)) {
        // The conversion writes to the spare buffer and is swapped in only on success, so a
        // failure part way cannot damage the text in use. The buffer swapped out is the target of
        // the next conversion.
        _utf16Text.swap(_convertedText);
    } else {
        log("Label: the text is not valid UTF-8; the previous text stays laid out");
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setDimensions(float width, float height) {
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    // The width doubles as the wrapping limit; at 0 alignText does not wrap by word.
    _maxLineWidth = width;
    _contentDirty = true;
}

// A const getter that may run a full layout: the size depends on the laid-out text, so pending
// changes are applied first.
const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    // Called for its side effect: the layout has to be current before Node works the box out from
    // the content size.
    getContentSize();
    return Node::getBoundingBox();
}

// ---- the content update

void Label::updateContent() {
    if (_systemFontDirty) {
        // Dropping the atlas is what switches the label to its system font, because the branch
        // below goes by whether an atlas is held.
        if (_fontAtlas) {
            clearBatchNodes();
            FontAtlasCache::releaseFontAtlas(_fontAtlas);
            _fontAtlas = nullptr;
        }
        _systemFontDirty = false;
    }
    // The old sprites go on every update, even when an atlas is used: visit draws the text sprite
    // in preference to the batches whenever there is one, so a leftover would hide the new
    // letters.
    if (_textSprite) _textSprite->release();
    _textSprite = nullptr;
    if (_shadowNode) _shadowNode->release();
    _shadowNode = nullptr;

    if (_fontAtlas) {
        // setString converted the text already; only what it kept is laid out.
        computeHorizontalKernings(_utf16Text);
        alignText();
    } else {
        const FontDefinition fontDef = _getFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled) createShadowSpriteForSystemFont(fontDef);
    }
    _contentDirty = false;
}

void Label::computeHorizontalKernings(const std::u16string& stringToRender) {
    _horizontalKernings.reset();
    int letterCount = 0;
    _horizontalKernings =
        _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, letterCount);
}

bool Label::alignText() {
    if (!_fontAtlas || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    // Runs before the page count is read, so pages it adds get their batch in this same pass.
    // Batches from earlier layouts are kept, and the loop starts at the first page without one.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);
    for (int page = static_cast<int>(_batchNodes.size()); page < _fontAtlas->getTextureCount(); ++page) {
        Texture2D* texture = _fontAtlas->getTexture(page);
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(texture, kBatchNodeCapacity);
        if (!batchNode) continue;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0, 1));
        batchNode->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batchNode);
    }
    if (_batchNodes.empty()) return true;

    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces) {
        multilineTextWrapByWord();
    } else {
        multilineTextWrapByChar();
    }
    // updateQuads reads the line and letter offsets, so they have to be settled before it runs.
    computeAlignmentOffset();
    updateQuads();
    updateLetterSprites();
    updateColor();
    return true;
}

// Gives back a reference in every case: to the atlas's own entry or, without an atlas or a glyph,
// to one shared default definition. Callers need no null check.
const FontLetterDefinition& Label::letterDefinition(char16_t code) const {
    static const FontLetterDefinition kNone;
    const FontLetterDefinition* definition = _fontAtlas ? _fontAtlas->findLetterDefinition(code) : nullptr;
    return definition ? *definition : kNone;
}

Color4B Label::quadColor() const {
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // With premultiplied alpha the colour channels are scaled by the opacity and the fraction is
    // cut off: red 200 at opacity 128 becomes 200 * 128 / 255 = 100.39, stored as 100. Alpha
    // itself stays 128.
    if (_isOpacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * _displayedOpacity / 255.0f);
        color.g = static_cast<uint8_t>(color.g * _displayedOpacity / 255.0f);
        color.b = static_cast<uint8_t>(color.b * _displayedOpacity / 255.0f);
    }
    return color;
}

// Each letter's quad is written straight into its page's atlas: the glyph rectangle with its top-left
// corner at the letter's place, texture coordinates from the rectangle in page pixels.
void Label::updateQuads() {
    // Every page starts empty, so quad indexes count from 0 on each page and atlasIndex means
    // something only together with the letter's page.
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->removeAllQuads();
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Color4B color = quadColor();

    for (int index = 0; index < _lengthOfString; ++index) {
        LetterInfo& info = _lettersInfo[index];
        // A letter that gets no quad this time keeps no index from an earlier layout.
        info.atlasIndex = -1;
        if (!info.valid) continue;
        const FontLetterDefinition& definition = letterDefinition(info.utf16Char);
        Rect rect(definition.u, definition.v, definition.width, definition.height);
        float py = info.positionY + _letterOffsetY;
        // Only a label with a fixed height clips its letters. A letter with its top at 46 under a
        // limit of 40 loses 6: its rectangle starts 6 lower in the page, is 6 shorter, and its top
        // moves to 40.
        if (_labelHeight > 0) {
            if (py > _tailoredTopY) {
                const float clipTop = py - _tailoredTopY;
                rect.origin.y += clipTop;
                rect.size.height -= clipTop;
                py -= clipTop;
            }
            // Cutting at the bottom keeps the top edge and shortens the rectangle: a letter 20
            // high with its top at 10 and the limit at 0 keeps its upper 10. One wholly below the
            // limit gets height 0 and is skipped by the next test.
            if (py - definition.height < _tailoredBottomY) {
                rect.size.height = py < _tailoredBottomY ? 0 : py - _tailoredBottomY;
            }
        }
        if (rect.size.height <= 0 || rect.size.width <= 0) continue;
        if (definition.pageIndex < 0 || definition.pageIndex >= static_cast<int>(_batchNodes.size()))
            continue;
        // The added 4 lets even an empty atlas grow: capacity 0 becomes 1, and 29 becomes 120 / 3
        // = 40. If growing fails, this letter is logged and left out, and the loop goes on.
        TextureAtlas* atlas = _batchNodes.at(definition.pageIndex)->getTextureAtlas();
        // A full atlas grows by a third, as its batch node grows it.
        if (atlas->getTotalQuads() == atlas->getCapacity() &&
            !atlas->resizeCapacity((atlas->getCapacity() * 4 + 4) / 3)) {
            log("Label: the letters' atlas cannot grow past %lld quads",
                static_cast<long long>(atlas->getCapacity()));
            continue;
        }
        const Texture2D* texture = atlas->getTexture();
        if (!texture) continue;
        const float left = info.positionX + _linesOffsetX[info.lineIndex];
        const float right = left + rect.size.width;
        const float bottom = py - rect.size.height;
        const float top = py;
        const float pixelsWide = static_cast<float>(texture->getPixelsWide());
        const float pixelsHigh = static_cast<float>(texture->getPixelsHigh());
        // Rectangles are in points and the page size in pixels, hence the scale: at scale 2 on a
        // page 512 wide, x 10 and width 8 give 20 / 512 to 36 / 512. The v values grow downwards
        // in the page, so v0 belongs to the top corners.
        const float u0 = rect.origin.x * scale / pixelsWide;
        const float u1 = (rect.origin.x * scale + rect.size.width * scale) / pixelsWide;
        const float v0 = rect.origin.y * scale / pixelsHigh;
        const float v1 = (rect.origin.y * scale + rect.size.height * scale) / pixelsHigh;

        V3F_C4B_T2F_Quad quad;
        quad.bl = {Vec3(left, bottom, 0), color, Tex2F(u0, v1)};
        quad.br = {Vec3(right, bottom, 0), color, Tex2F(u1, v1)};
        quad.tl = {Vec3(left, top, 0), color, Tex2F(u0, v0)};
        quad.tr = {Vec3(right, top, 0), color, Tex2F(u1, v0)};
        // Read before the insertion, when the number of quads equals the index the new one will
        // take at the end.
        const int64_t atlasIndex = atlas->getTotalQuads();
        info.atlasIndex = static_cast<int>(atlasIndex);
        atlas->insertQuad(&quad, atlasIndex);
    }
}

void Label::updateColor() {
    if (_batchNodes.empty()) return;
    const Color4B color = quadColor();
    // Rewrites only the vertex colours of the quads already there, so a change of colour or
    // opacity needs no new layout.
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (int64_t index = 0; index < atlas->getTotalQuads(); ++index) {
            quads[index].bl.colors = color;
            quads[index].br.colors = color;
            quads[index].tl.colors = color;
            quads[index].tr.colors = color;
            atlas->updateQuad(&quads[index], index);
        }
    }
}

// ---- colour, blend, ordering

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    // quadColor multiplies by the opacity or not depending on this flag, so the existing quads are
    // recoloured at once.
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // The base call comes first because it works out the displayed colour that is then passed on
    // to the sprite, its shadow and the letters.
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
    }
    for (auto& letter : _letters) letter.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& letter : _letters) letter.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // The text sprite and its shadow are visited by hand rather than as children, so the mask has
    // to be passed to them here.
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

std::string Label::getDescription() const {
    // The text is appended outside the format call, so it comes through whole whatever its length
    // or content.
    return stringFormat("<Label | Tag = %d, Label = >", _tag) + _utf8Text;
}

// ---- children

void Label::removeChild(Node* child, bool cleanup) {
    if (auto* letter = dynamic_cast<LabelLetter*>(child)) {
        // The entry is erased before Node lets go of the child, which may be the last owner;
        // otherwise the map would keep a pointer to a dead letter. The map is keyed by letter
        // index, hence the search by value.
        for (auto it = _letters.begin(); it != _letters.end(); ++it) {
            if (it->second == letter) {
                _letters.erase(it);
                break;
            }
        }
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

// ---- visiting and drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden label, or one with neither text nor children, returns before any layout; its dirty
    // flags stay set and the work is done when it is next shown.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    if (_systemFontDirty || _contentDirty) updateContent();

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The shadow's transform is found by moving the label by the shadow offset for a moment: at
    // (100, 50) with offset (2, -2) it is computed at (102, 48), then the position is put back.
    // The dirty flags are raised before, to force that computation, and again after, so nothing
    // cached from the shifted position is reused.
    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & DIRTY_MASK))) {
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowTransform = transform(parentTransform);
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Only a label that draws nothing but its own batches can stop here; children and the text
    // sprite are still visited. The return sits before pushMatrix, so the matrix stack stays
    // balanced.
    if (_children.empty() && !_textSprite && !visibleByCamera) return;

    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    auto drawSelf = [&] {
        if (_textSprite) {
            // The shadow is visited first so that it lies beneath the text.
            if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
            _textSprite->visit(renderer, _modelViewTransform, flags);
        } else if (visibleByCamera && !_utf8Text.empty()) {
            draw(renderer, _modelViewTransform, flags);
        }
    };
    if (!_children.empty()) sortAllChildren();
    visitChildren(_children, renderer, flags, drawSelf);

    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_batchNodes.empty() || _lengthOfString <= 0) return;
    if (!_culling.isInsideBounds(renderer, transform, _contentSize, flags)) return;

    // The shader-driven cases go through a custom command, which runs later, when the renderer
    // reaches it; the transform is therefore stored in the label for onDraw to read. The command
    // is a member queued by address, so the label has to live until it has run.
    if (_shadowEnabled || _currentLabelType == LabelType::TTF ||
        _currentLabelType == LabelType::STRING_TEXTURE) {
        _customCommand.init(_globalZOrder, transform, flags);
        _drawTransform = transform;
        _drawTransformUpdated = (flags & TRANSFORM_DIRTY) != 0;
        renderer->addCommand(&_customCommand);
    } else {
        updateLetterTransforms();
        TextureAtlas* atlas = _batchNodes.at(0)->getTextureAtlas();
        _quadCommand.init(_globalZOrder, atlas->getTexture()->getName(), getGLProgramState(), _blendFunc,
                          atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(&_quadCommand);
    }
}

void Label::updateLetterTransforms() {
    for (auto& letter : _letters) letter.second->updateTransform();
}

void Label::drawAllQuads() {
    // Each page is a texture of its own, so the text takes one draw per page.
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->drawQuads();
}

}  // namespace fern
