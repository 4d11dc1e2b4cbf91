/*
 * Runs a push button by switching, scaling and centring three image renderers and an optional
 * title label. Loading an image records its size, marks it loaded and raises a dirty flag. Changes
 * of button size raise the same flags, and adaptRenderers later clears them by fitting each marked
 * renderer to the button. For the normal and pressed looks the fitting keeps its scale factors,
 * and the press-state hooks start from those factors when they zoom or restore. The loaded flags
 * decide whether a state shows its own image or falls back on the normal one. The renderers must
 * exist before an image is loaded, and the label is created on the first title change that needs
 * it.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "scene/Sprite.h"
#include "text/Label.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"

namespace fern {
namespace ui {

namespace {
constexpr int kRendererZOrder = -2;
// One above kRendererZOrder, so the title is drawn over whichever image is showing.
constexpr int kTitleZOrder = -1;
constexpr int kRendererTag = -1;
constexpr float kZoomDuration = 0.05f;
}  // namespace

// Static construction ties the name "Button" to createInstance, so the type can be made by name
// without the caller knowing the class.
ObjectFactory::TypeInfo Button::__Type("Button", &Button::createInstance);

Button::Button() {
    // Every button hears touches from the start.
    setTouchEnabled(true);
}

Button::~Button() = default;

// The nothrow form of new yields null instead of throwing, and createWith receives that result
// together with the init step to run.
Button* Button::create() {
    return createWith(new (std::nothrow) Button(), [](Button* button) { return button->init(); });
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    return createWith(new (std::nothrow) Button(), [&](Button* button) {
        return button->init(normalImage, selectedImage, disableImage, texType);
    });
}

Ref* Button::createInstance() {
    return create();
}

std::string Button::getDescription() const {
    return "Button";
}

bool Button::init() {
    return Widget::init();
}

// Basic init has to succeed first, because the loaders dereference the renderers. An image that
// cannot be found does not fail the call: loadInto only logs it, so the result is still true.
bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disableImage, TextureResType texType) {
    if (!init()) return false;
    loadTextureNormal(normalImage, texType);
    loadTexturePressed(selectedImage, texType);
    loadTextureDisabled(disableImage, texType);
    return true;
}

// All three renderers share one z-order and one tag, so visibility, not drawing order, selects the
// look. They start unsliced to match the initial value of _scale9Enabled.
void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisableRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisableRenderer}) {
        renderer->setScale9Enabled(false);
        addProtectedChild(renderer, kRendererZOrder, kRendererTag);
    }
}

// ---- images

void Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType) {
    switch (texType) {
        case TextureResType::LOCAL:
            // The renderer takes a missing file for an empty image; say so here, where the name is known.
            if (!Director::getInstance()->getTextureCache()->addImage(name)) {
                log("Button: no image \"%s\"; that look stays as it was", name.c_str());
            }
            renderer->initWithFile(name);
            break;
        case TextureResType::PLIST:
            if (!renderer->initWithSpriteFrameName(name)) {
                log("Button: no sprite frame \"%s\"; that look stays as it was", name.c_str());
            }
            break;
    }
}

// An empty name returns before setup, so the loaded flag keeps its value and an image loaded
// earlier stays. The pressed and disabled loaders do the same, which is how a button without those
// images keeps its zoom and grey fallbacks.
void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    if (normal.empty()) return;
    loadInto(_buttonNormalRenderer, normal, texType);
    setupNormalTexture();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty()) return;
    loadInto(_buttonClickedRenderer, selected, texType);
    setupPressedTexture();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty()) return;
    loadInto(_buttonDisableRenderer, disabled, texType);
    setupDisabledTexture();
}

// The frame overloads skip name lookup but must still go through the setup step, which records the
// size and raises the flags that fitting and the press states read.
void Button::loadTextureNormal(SpriteFrame* frame) {
    _buttonNormalRenderer->initWithSpriteFrame(frame);
    setupNormalTexture();
}

void Button::loadTexturePressed(SpriteFrame* frame) {
    _buttonClickedRenderer->initWithSpriteFrame(frame);
    setupPressedTexture();
}

void Button::loadTextureDisabled(SpriteFrame* frame) {
    _buttonDisableRenderer->initWithSpriteFrame(frame);
    setupDisabledTexture();
}

// The normal image alone drives the button's size; the pressed and disabled setups just record
// theirs. Loading it also overwrites _customSize, so a caller that wants another custom size has
// to set it afterwards, as copySpecialProperties does.
void Button::setupNormalTexture() {
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    _customSize = _normalTextureSize;
    updateChildrenDisplayedRGBA();
    // With unified sizing the title counts too, so the larger extent per axis is used. If
    // nine-slicing is on as well, loading an image leaves the button's size alone.
    if (!_unifySize) {
        updateContentSizeWithTextureSize(_normalTextureSize);
    } else if (!_scale9Enabled) {
        updateContentSizeWithTextureSize(getNormalSize());
    }
    _normalTextureLoaded = true;
    _normalTextureAdaptDirty = true;
}

void Button::setupPressedTexture() {
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _pressedTextureLoaded = true;
    _pressedTextureAdaptDirty = true;
}

void Button::setupDisabledTexture() {
    _disabledTextureSize = _buttonDisableRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    _disabledTextureLoaded = true;
    _disabledTextureAdaptDirty = true;
}

// ---- press states

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisableRenderer->setVisible(false);
    // Undoes the grey state that the disabled hook puts on the normal renderer when there is no
    // disabled image.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        // With a pressed image and no pressed action, pressing just swaps visibility and scales
        // nothing, so there is nothing to restore.
        if (!_pressedActionEnabled) return;
        // Running zooms are stopped before the scales are set; otherwise an unfinished ScaleTo
        // would go on and overwrite the restored values.
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
        _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            if (_unifySize) {
                _titleRenderer->runAction(ScaleTo::create(kZoomDuration, 1.0f, 1.0f));
            } else {
                _titleRenderer->setScaleX(1.0f);
                _titleRenderer->setScaleY(1.0f);
            }
        }
        return;
    }

    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    if (_titleRenderer) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(1.0f);
        _titleRenderer->setScaleY(1.0f);
    }
}

// With a pressed image the renderers are swapped and the zoom is optional and animated. Without
// one, the normal image and the title grow in a single step.
void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisableRenderer->setVisible(false);
        if (!_pressedActionEnabled) return;
        _buttonNormalRenderer->stopAllActions();
        _buttonClickedRenderer->stopAllActions();
        // The zoom is added to the fitted factor, not multiplied by it. With the default
        // _zoomScale of 0.1, a renderer fitted at 2.0 by 0.5 goes to 2.1 by 0.6, so the growth is
        // proportionally larger on the axis with the smaller factor.
        const float scaleX = _pressedTextureScaleXInSize + _zoomScale;
        const float scaleY = _pressedTextureScaleYInSize + _zoomScale;
        _buttonClickedRenderer->runAction(ScaleTo::create(kZoomDuration, scaleX, scaleY));
        _buttonNormalRenderer->setScale(scaleX, scaleY);
        // The title is never fitted to the button, so its resting scale is 1 and its zoom starts
        // from there instead of from the image factors.
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->runAction(ScaleTo::create(kZoomDuration, 1.0f + _zoomScale, 1.0f + _zoomScale));
        }
        return;
    }

    // Without a pressed image the normal one zooms at once, pressed action or not.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisableRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize + _zoomScale,
                                    _normalTextureScaleYInSize + _zoomScale);
    if (_titleRenderer) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleX(1.0f + _zoomScale);
        _titleRenderer->setScaleY(1.0f + _zoomScale);
    }
}

// A disabled image replaces the normal one; failing that, the normal image is greyed in place. The
// normal and pressed renderers return to their fitted scales, so a button disabled while pressed
// does not keep the zoomed size.
void Button::onPressStateChangedToDisabled() {
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisableRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonNormalRenderer->setScale(_normalTextureScaleXInSize, _normalTextureScaleYInSize);
    _buttonClickedRenderer->setScale(_pressedTextureScaleXInSize, _pressedTextureScaleYInSize);
}

// ---- size

Node* Button::getVirtualRenderer() {
    if (!_bright) return _buttonDisableRenderer;
    switch (_brightStyle) {
        case BrightStyle::NORMAL:
            return _buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT:
            return _buttonClickedRenderer;
        case BrightStyle::NONE:
            break;
    }
    return nullptr;
}

// Each axis is compared separately, so the result may match neither part: a 120 by 20 title over
// an 80 by 40 image gives 120 by 40.
Size Button::getNormalSize() const {
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    const Size& image = _buttonNormalRenderer->getContentSize();
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize) return getNormalSize();
    // A button with a title but no normal image takes the title's size, so a text-only button
    // still has an area.
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

// Under unified sizing the request is not stored; it only recomputes the size. Otherwise the value
// also goes into _prevIgnoreSize, which setScale9Enabled restores when slicing is turned off.
// Asking to ignore the size while slicing is on changes nothing.
void Button::ignoreContentAdaptWithSize(bool ignore) {
    if (_unifySize) {
        updateContentSize();
        return;
    }
    // While nine-slicing the button keeps its custom size.
    if (!_scale9Enabled || !ignore) {
        Widget::ignoreContentAdaptWithSize(ignore);
        _prevIgnoreSize = ignore;
    }
}

void Button::updateContentSize() {
    if (_unifySize) {
        // This goes past Widget's own size setter, so onSizeChanged is called explicitly to
        // recentre the title and mark the renderers for fitting.
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        onSizeChanged();
        return;
    }
    if (_ignoreSize) setContentSize(getVirtualRendererSize());
}

// Only the title is moved at once. The renderers are just marked, so several size changes before
// the next adaptRenderers cost one fitting each.
void Button::onSizeChanged() {
    Widget::onSizeChanged();
    if (_titleRenderer) _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers() {
    if (_normalTextureAdaptDirty) {
        normalTextureScaleChangedWithSize();
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty) {
        pressedTextureScaleChangedWithSize();
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty) {
        disabledTextureScaleChangedWithSize();
        _disabledTextureAdaptDirty = false;
    }
}

// There are three cases. A button that follows its image needs no scaling, a nine-sliced one
// stretches through its preferred size at scale 1, and a plain one is scaled separately on each
// axis. The factors written back are the base that the press-state hooks zoom from, so they must
// match what was applied to the renderer.
void Button::fitRenderer(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY) {
    // Null scales: the renderer's factors are not kept (the disabled look).
    const bool keep = scaleX && scaleY;
    // While slicing is on, this branch changes neither scale nor preferred size, and the renderer
    // is only recentred below.
    if (_ignoreSize && !_unifySize) {
        if (!_scale9Enabled) {
            renderer->setScale(1.0f);
            if (keep) *scaleX = *scaleY = 1.0f;
        }
    } else if (_scale9Enabled) {
        if (!keep) renderer->setScale(1.0f);
        renderer->setPreferredSize(_contentSize);
        if (keep) {
            *scaleX = *scaleY = 1.0f;
            renderer->setScale(1.0f, 1.0f);
        }
    } else {
        // Avoids dividing by zero when no image has given a size. This exit leaves the kept
        // factors and the position as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        // A 100 by 100 texture on a 200 by 50 button gives factors 2.0 and 0.5, so the image's
        // proportions are not preserved.
        const float fitX = _contentSize.width / textureSize.width;
        const float fitY = _contentSize.height / textureSize.height;
        renderer->setScaleX(fitX);
        renderer->setScaleY(fitY);
        if (keep) {
            *scaleX = fitX;
            *scaleY = fitY;
        }
    }
    renderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

void Button::normalTextureScaleChangedWithSize() {
    fitRenderer(_buttonNormalRenderer, _normalTextureSize, &_normalTextureScaleXInSize,
                &_normalTextureScaleYInSize);
}

void Button::pressedTextureScaleChangedWithSize() {
    fitRenderer(_buttonClickedRenderer, _pressedTextureSize, &_pressedTextureScaleXInSize,
                &_pressedTextureScaleYInSize);
}

void Button::disabledTextureScaleChangedWithSize() {
    fitRenderer(_buttonDisableRenderer, _disabledTextureSize, nullptr, nullptr);
}

// ---- nine-slicing

void Button::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    _buttonNormalRenderer->setScale9Enabled(enabled);
    _buttonClickedRenderer->setScale9Enabled(enabled);
    _buttonDisableRenderer->setScale9Enabled(enabled);

    if (_scale9Enabled) {
        // ignoreContentAdaptWithSize(false) can itself write false into _prevIgnoreSize, so the
        // earlier value is read before the call and put back after it.
        const bool ignoreBefore = _ignoreSize;
        ignoreContentAdaptWithSize(false);
        _prevIgnoreSize = ignoreBefore;
    } else {
        // _scale9Enabled is already false here, which lets a true value pass the slicing check in
        // ignoreContentAdaptWithSize.
        ignoreContentAdaptWithSize(_prevIgnoreSize);
    }

    // The setters forward insets to a renderer only while slicing is on, so values stored earlier
    // are sent again now that the mode has changed.
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);

    // Runs the current press-state hook again for the renderers' new mode.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);

    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// The insets are clamped against the texture size known at the time of the call and stored even
// while slicing is off. Loading an image does not clamp them again, so set them after the image.
void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled) _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled) _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled) _buttonDisableRenderer->setCapInsets(_capInsetsDisabled);
}

// ---- title

void Button::createTitleRenderer() {
    _titleRenderer = Label::create();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, kTitleZOrder, kRendererTag);
}

void Button::setTitleText(const std::string& text) {
    // An untitled button reports an empty string, so setting an empty title on it returns here
    // without creating a label.
    if (text == getTitleText()) return;
    if (!_titleRenderer) createTitleRenderer();
    _titleRenderer->setString(text);
    // Sends the remembered size to the label, which may have just been created.
    setTitleFontSize(static_cast<float>(_fontSize));
    // Needed although setTitleFontSize also updates the size, because that method returns early
    // for a bitmap font while the new text can still change the label's extent.
    updateContentSize();
    // A button with a fixed size may not go through onSizeChanged here, so the title is centred
    // explicitly.
    _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

std::string Button::getTitleText() const {
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

// The whole-point value in _fontSize is what reaches the label: 10.7 is applied as 10. A refused
// size leaves the font and the button's size untouched.
void Button::setTitleFontSize(float size) {
    if (!_titleRenderer) createTitleRenderer();
    // The size is kept in an int: one that no int holds is refused rather than converted.
    if (!toIntIfHeld(size, _fontSize)) {
        log("Button: a title font size of %g is refused", static_cast<double>(size));
        return;
    }
    switch (_type) {
        case FontType::SYSTEM:
            _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
            break;
        case FontType::TTF: {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            break;
        }
        // The number still stays in _fontSize, where a later switch to a system or outline font
        // picks it up.
        case FontType::BMFONT:
            // A bitmap font has the one size it was drawn at.
            return;
    }
    updateContentSize();
}

// Chooses the font kind from the name and records it in _type, which setTitleFontSize and
// getTitleFontName then switch on. The label is configured first and _type assigned last in each
// branch.
void Button::setTitleFontName(const std::string& fontName) {
    if (!_titleRenderer) createTitleRenderer();
    if (FileUtils::getInstance()->isFileExist(fontName)) {
        std::string lowerCase = fontName;
        std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The lower-cased copy is used for this test alone, so "Title.FNT" is recognised while the
        // label still receives the name with its original case.
        if (lowerCase.find(".fnt") != std::string::npos) {
            _titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO);
            _type = FontType::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            _type = FontType::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        // _type still describes the previous font here, so the assignment below must stay after
        // this test.
        if (_type == FontType::TTF) _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = FontType::SYSTEM;
    }
    updateContentSize();
}

std::string Button::getTitleFontName() const {
    if (!_titleRenderer) return "";
    switch (_type) {
        case FontType::SYSTEM:
            return _titleRenderer->getSystemFontName();
        case FontType::TTF:
            return _titleRenderer->getTTFConfig().fontFilePath;
        case FontType::BMFONT:
            return _titleRenderer->getBMFontFilePath();
    }
    return "";
}

void Button::setTitleColor(const Color3B& color) {
    if (!_titleRenderer) createTitleRenderer();
    _titleRenderer->setTextColor(Color4B(color));
}

// Reads the label's colour back without its alpha, and reports white while there is no label.
Color3B Button::getTitleColor() const {
    if (!_titleRenderer) return Color3B::WHITE;
    const Color4B& color = _titleRenderer->getTextColor();
    return Color3B(color.r, color.g, color.b);
}

// ---- cloning

Widget* Button::createCloneInstance() {
    return create();
}

// Copies the model's state through the ordinary setters so that sizes, flags and renderers stay in
// step. The order matters: images come before the custom size and the insets, and the font name
// before the font size. A widget that is not a Button is ignored.
void Button::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Button*>(widget);
    if (!model) return;
    _prevIgnoreSize = model->_prevIgnoreSize;
    setScale9Enabled(model->_scale9Enabled);
    // A renderer without a sprite is skipped, so its loaded flag stays false and the clone uses
    // the same fallback looks as a model that never had that image.
    if (Sprite* image = model->_buttonNormalRenderer->getSprite()) loadTextureNormal(image->getSpriteFrame());
    if (Sprite* image = model->_buttonClickedRenderer->getSprite())
        loadTexturePressed(image->getSpriteFrame());
    if (Sprite* image = model->_buttonDisableRenderer->getSprite())
        loadTextureDisabled(image->getSpriteFrame());
    // Loading the normal image made its size the custom size; a clone keeps the model's.
    _customSize = model->_customSize;
    // Runs again because the size update made during loading used the custom size that has just
    // been replaced.
    updateContentSizeWithTextureSize(_normalTextureSize);
    // Insets are clamped to the texture sizes, which the image loads above have recorded by now.
    setCapInsetsNormalRenderer(model->_capInsetsNormal);
    setCapInsetsPressedRenderer(model->_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->_capInsetsDisabled);
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        // This settles the font kind using the clone's current _fontSize; the next call then
        // applies the model's size in the way that kind needs.
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    setPressedActionEnabled(model->_pressedActionEnabled);
    setZoomScale(model->_zoomScale);
}

}  // namespace ui
}  // namespace fern
