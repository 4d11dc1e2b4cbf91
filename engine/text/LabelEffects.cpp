// A label's text effects (shadow, outline, glow), the programs that draw them, the drawing passes, and
// system-font text rendered by the device into a texture shown through sprites.
#include "base/Director.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "scene/Sprite.h"
#include "scene/SpriteBatchNode.h"
#include "text/Label.h"

namespace fern {

namespace {

// Turns colour bytes from 0 to 255 into floats from 0 to 1, the range the shader uniforms take: a
// byte of 51 becomes 0.2.
Color4F toColor4F(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

}  // namespace

// Picks the program from the current effect and the label's storage flags, then looks up the
// uniform locations in it. A location belongs to the program it was read from, so the lookups have
// to follow the install; onDraw would otherwise write its colours to the wrong place. Code that
// changes _currLabelEffect or a flag tested here has to get this run again before the next draw.
void Label::updateShaderProgram() {
    auto install = [this](const char* name) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
    };
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            // The order of the tests decides: a label with both a distance field and the A8 flag
            // gets the distance-field program, and the shadow counts only for a label with
            // neither.
            if (_useDistanceField) {
                install(GLProgram::ShaderName::LABEL_DISTANCEFIELD_NORMAL);
            } else if (_useA8Shader) {
                install(GLProgram::ShaderName::LABEL_NORMAL);
            } else if (_shadowEnabled) {
                // With a shadow the same quads are drawn under two matrices, _shadowTransform and
                // the label's own, so the program has to apply the matrix it is given.
                install(GLProgram::ShaderName::POSITION_TEXTURE_COLOR);
            } else {
                install(GLProgram::ShaderName::POSITION_TEXTURE_COLOR_NO_MVP);
            }
            break;
        case LabelEffect::OUTLINE:
            install(GLProgram::ShaderName::LABEL_OUTLINE);
            _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
            break;
        case LabelEffect::GLOW:
            // Glow is computed from the distance field, which enableGlow turns on before it calls
            // this. Without a field the program in place stays, and the text colour below is
            // looked up in that one.
            if (_useDistanceField) {
                install(GLProgram::ShaderName::LABEL_DISTANCEFIELD_GLOW);
                _uniformEffectColor = getGLProgram()->getUniformLocation("u_effectColor");
            }
            break;
        default:
            return;
    }
    _uniformTextColor = getGLProgram()->getUniformLocation("u_textColor");
}

// Text rendered by the device has its colour painted into the texture, so a new colour means new
// content. A TTF label gets _textColorF as a uniform at each draw and needs no rebuild. The
// comparison has to come before the assignment, or no change would ever be noticed.
void Label::setTextColor(const Color4B& color) {
    if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color) _contentDirty = true;
    _textColor = color;
    _textColorF = toColor4F(color);
}

// Keeps the colour in two forms: _shadowColor3B with _shadowOpacity for the shadow sprite and the
// tinted pass, and _shadowColor4F for the uniforms of a TTF label.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // The shadow sprite is touched only while the text sprite is up to date. With the font or
    // content dirty, it would be made from text that is about to be replaced.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition fontDef = _getFontDefinition();
        if (_shadowNode) {
            // _shadowColor4F still holds the previous colour here, because it is assigned only
            // after this block. Assigned earlier, the two would compare equal and the sprite would
            // keep its old colour. A new offset alone just moves the sprite, with no text rendered
            // again.
            if (toColor4F(shadowColor) != _shadowColor4F) {
                _shadowNode->release();
                _shadowNode = nullptr;
                createShadowSpriteForSystemFont(fontDef);
            } else {
                _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
            }
        } else {
            createShadowSpriteForSystemFont(fontDef);
        }
    }
    _shadowColor4F = toColor4F(shadowColor);
    // Letters of these types are drawn once more by onDrawShadow under _shadowTransform, so they
    // too need a program that applies a matrix.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::ShaderName::POSITION_TEXTURE_COLOR));
    }
}

// A size of zero or less is ignored unless an outline is already on. On a TTF label the size
// belongs to the font configuration and the colour is a uniform, so going from a red outline of 2
// to a blue one of 2 keeps the font, while going from 2 to 3 sets a new configuration. On other
// label types either change marks the content dirty, since _getFontDefinition passes both on to
// the device.
void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    if (_currentLabelType == LabelType::TTF) {
        // One the font cannot stroke is refused, and the label draws as it did.
        if (!outlineHeld(outlineSize)) return;
        _effectColorF = toColor4F(outlineColor);
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != toColor4F(outlineColor) || _outlineSize != outlineSize) {
        _effectColorF = toColor4F(outlineColor);
        _outlineSize = static_cast<float>(outlineSize);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
}

// Works on TTF labels only. A font without a distance field is first switched to one, with its
// outline size set to 0. The effect is assigned after setTTFConfig, so GLOW stands whatever that
// call leaves there, and updateShaderProgram comes last because it reads both the effect and the
// distance-field flag.
void Label::enableGlow(const Color4B& glowColor) {
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

// Glow and outline share the one _currLabelEffect, so a label has at most one of them, while the
// shadow has a flag of its own and can go with either.
void Label::disableEffect() {
    disableEffect(LabelEffect::GLOW);
    disableEffect(LabelEffect::OUTLINE);
    disableEffect(LabelEffect::SHADOW);
}

// Each effect is left alone unless it is on, so turning one off twice, or one that was never set,
// changes nothing.
void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
        case LabelEffect::OUTLINE:
            if (_currLabelEffect != LabelEffect::OUTLINE) break;
            if (_currentLabelType == LabelType::TTF) {
                // The outline is part of the font configuration, so the font has to be set again
                // without it; resetting the effect alone would leave _fontConfig asking for an
                // outline.
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
            break;
        case LabelEffect::SHADOW:
            if (!_shadowEnabled) break;
            _shadowEnabled = false;
            // Gives back the reference taken in createShadowSpriteForSystemFont. The pointer is
            // cleared as well, so that a later enableShadow makes a new sprite instead of moving
            // one that was released.
            if (_shadowNode) _shadowNode->release();
            _shadowNode = nullptr;
            break;
        case LabelEffect::GLOW:
            if (_currLabelEffect != LabelEffect::GLOW) break;
            // Ending a glow takes only another program. The font keeps its distance field, so a
            // later enableGlow needs no new configuration.
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
            break;
        case LabelEffect::ALL:
            disableEffect(LabelEffect::SHADOW);
            disableEffect(LabelEffect::GLOW);
            disableEffect(LabelEffect::OUTLINE);
            break;
        default:
            break;
    }
}

// ---- drawing passes

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgram* glProgram = getGLProgram();
    glProgram->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The shadow goes first so that the text blends over it. It uses the same program and leaves
    // its own matrix and colours there, which is why the text's matrix and uniforms are set only
    // after it.
    if (_shadowEnabled) onDrawShadow(glProgram);

    glProgram->setUniformsForBuiltins(transform);
    updateLetterTransforms();
    // Only TTF labels take their colours from these uniforms; the other types go straight to the
    // single draw at the end.
    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
            case LabelEffect::OUTLINE:
                glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                                    _textColorF.b, _textColorF.a);
                glProgram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                    _effectColorF.b, _effectColorF.a);
                // An outlined text is drawn twice. This pass has the outline in its own colour;
                // the effect's alpha then drops to 0, and the draw after the switch lays the bare
                // letters on top. With one pass, the outline of a letter could cover the edge of
                // the letter before it.
                drawAllQuads();
                glProgram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                    _effectColorF.b, 0.0f);
                break;
            case LabelEffect::GLOW:
                glProgram->setUniformLocationWith4f(_uniformEffectColor, _effectColorF.r, _effectColorF.g,
                                                    _effectColorF.b, _effectColorF.a);
                glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                                    _textColorF.b, _textColorF.a);
                break;
            case LabelEffect::NORMAL:
                glProgram->setUniformLocationWith4f(_uniformTextColor, _textColorF.r, _textColorF.g,
                                                    _textColorF.b, _textColorF.a);
                break;
            default:
                break;
        }
    }
    drawAllQuads();
}

// Draws the label's quads once more in the shadow's colour under _shadowTransform. A TTF label is
// recoloured through uniforms, which onDraw sets again for the text. The other types are
// recoloured through the label's own colour and opacity, which therefore have to be put back
// before returning.
void Label::onDrawShadow(GLProgram* glProgram) {
    if (_currentLabelType == LabelType::TTF) {
        glProgram->setUniformLocationWith4f(_uniformTextColor, _shadowColor4F.r, _shadowColor4F.g,
                                            _shadowColor4F.b, _shadowColor4F.a);
        // The outline or glow takes the shadow's colour too, or the shadow would show the effect
        // in its original colour.
        if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
            glProgram->setUniformLocationWith4f(_uniformEffectColor, _shadowColor4F.r, _shadowColor4F.g,
                                                _shadowColor4F.b, _shadowColor4F.a);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        updateLetterTransforms();
        drawAllQuads();
        return;
    }
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    // The opacity is written directly, before setColor, and in the same order when restored, so
    // that colour work done inside setColor finds the opacity that goes with the new colour.
    _displayedOpacity = _shadowOpacity;
    setColor(_shadowColor3B);
    glProgram->setUniformsForBuiltins(_shadowTransform);
    updateLetterTransforms();
    drawAllQuads();
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

// ---- system-font text

FontDefinition Label::_getFontDefinition() const {
    FontDefinition fontDef;
    fontDef._fontName = _systemFont;
    // A size no int holds stays 0, which the device draws nothing of.
    if (!toIntIfHeld(_systemFontSize, fontDef._fontSize))
        log("Label: no text is drawn at a font size of %g", static_cast<double>(_systemFontSize));
    fontDef._alignment = _hAlignment;
    fontDef._vertAlignment = _vAlignment;
    fontDef._dimensions = Size(_labelWidth, _labelHeight);
    fontDef._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    fontDef._fontAlpha = _textColor.a;
    // The shadow is a sprite of its own, made by createShadowSpriteForSystemFont, so the device
    // must not paint another into the text's texture.
    fontDef._shadow._shadowEnabled = false;
    // _effectColorF and _currLabelEffect serve the glow as well, so a size alone does not mean
    // there is an outline to stroke. The colour goes back to bytes with the fraction dropped: 0.5
    // becomes 127.
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        fontDef._stroke._strokeEnabled = true;
        fontDef._stroke._strokeSize = _outlineSize;
        fontDef._stroke._strokeColor =
            Color3B(static_cast<uint8_t>(_effectColorF.r * 255), static_cast<uint8_t>(_effectColorF.g * 255),
                    static_cast<uint8_t>(_effectColorF.b * 255));
        fontDef._stroke._strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    } else {
        fontDef._stroke._strokeEnabled = false;
    }
    return fontDef;
}

// Has the device render the text into a texture and shows it through _textSprite. Setting the type
// to STRING_TEXTURE makes setTextColor mark the content dirty on a new colour and makes getLetter
// return null, as there are no separate letters.
void Label::createSpriteForSystemFont(const FontDefinition& fontDef) {
    _currentLabelType = LabelType::STRING_TEXTURE;
    auto* texture = new Texture2D();
    texture->initWithString(_utf8Text.c_str(), fontDef);

    _textSprite = Sprite::createWithTexture(texture);
    _textSprite->setCameraMask(getCameraMask());
    _textSprite->setGlobalZOrder(getGlobalZOrder());
    // With its anchor at the lower left corner the sprite starts at the label's origin, and the
    // label takes the sprite's size, so the two cover the same area.
    _textSprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(_textSprite->getContentSize());
    // Gives up the reference that came with new, now that the sprite has the texture; kept, it
    // would leak one texture for each rebuild.
    texture->release();
    if (_blendFuncDirty) _textSprite->setBlendFunc(_blendFunc);
    _textSprite->retain();
    _textSprite->updateDisplayedColor(_displayedColor);
    _textSprite->updateDisplayedOpacity(_displayedOpacity);
}

// Needs _textSprite, so the text's own sprite has to be made first. When the device would paint
// the same pixels again, the shadow shares the text's texture: white text at alpha 255 with a
// white shadow at 255 and no stroke does, while a black shadow behind it gets a texture of its
// own.
void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDef) {
    if (!fontDef._stroke._strokeEnabled && fontDef._fontFillColor == _shadowColor3B &&
        fontDef._fontAlpha == _shadowOpacity) {
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowFontDefinition = fontDef;
        shadowFontDefinition._fontFillColor = _shadowColor3B;
        shadowFontDefinition._fontAlpha = _shadowOpacity;
        // The stroke is recoloured along with the fill and keeps its size, so outlined text casts
        // a shadow of one colour in the full outlined shape.
        shadowFontDefinition._stroke._strokeColor = _shadowColor3B;
        shadowFontDefinition._stroke._strokeAlpha = _shadowOpacity;
        auto* texture = new Texture2D();
        texture->initWithString(_utf8Text.c_str(), shadowFontDefinition);
        _shadowNode = Sprite::createWithTexture(texture);
        texture->release();
    }
    if (!_shadowNode) return;
    if (_blendFuncDirty) _shadowNode->setBlendFunc(_blendFunc);
    _shadowNode->setCameraMask(getCameraMask());
    _shadowNode->setGlobalZOrder(getGlobalZOrder());
    _shadowNode->setAnchorPoint(Vec2::ZERO);
    _shadowNode->setPosition(_shadowOffset.width, _shadowOffset.height);
    // The label's own reference, given back in enableShadow or disableEffect. _shadowNode is
    // overwritten above without a release, so a caller must have dropped any earlier sprite.
    _shadowNode->retain();
    _shadowNode->updateDisplayedColor(_displayedColor);
    _shadowNode->updateDisplayedOpacity(_displayedOpacity);
}

// The font, alignment, size and colour are replaced, but the effects are only ever added: a
// definition whose stroke or shadow is disabled leaves one already on the label as it is.
void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));

    // The outline and the shadow's blur are kept in ints and the shadow's opacity in an alpha byte: a value
    // they cannot hold is refused with a log line, rather than converted, and so is an effect that cannot
    // be drawn without it. The label keeps that effect as it was; the rest of the definition applies.
    const FontStroke& stroke = textDefinition._stroke;
    if (stroke._strokeEnabled && stroke._strokeSize > 0) {
        int outlineSize = 0;
        if (toIntIfHeld(stroke._strokeSize, outlineSize)) {
            const Color3B& color = stroke._strokeColor;
            enableOutline(Color4B(color.r, color.g, color.b, stroke._strokeAlpha), outlineSize);
        } else {
            log("Label: a font definition's outline of %g is refused",
                static_cast<double>(stroke._strokeSize));
        }
    }
    const FontShadow& shadow = textDefinition._shadow;
    if (!shadow._shadowEnabled) return;
    int alpha = 0;
    // The range is tested before the cast to a byte, which would wrap: an opacity of 2 gives 510,
    // and a byte would keep 254 of it.
    if (!toIntIfHeld(255 * shadow._shadowOpacity, alpha) || alpha < 0 || alpha > 255) {
        log("Label: a font definition's shadow of opacity %g is refused",
            static_cast<double>(shadow._shadowOpacity));
        return;
    }
    // The blur is taken and not drawn: one no int holds is refused alone, and the shadow drawn as any other.
    int blur = 0;
    if (!toIntIfHeld(shadow._shadowBlur, blur))
        log("Label: a font definition's shadow blur of %g is refused",
            static_cast<double>(shadow._shadowBlur));
    // The shadow is black, with only its alpha taken from the definition.
    enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(alpha)), shadow._shadowOffset, blur);
}

}  // namespace fern
