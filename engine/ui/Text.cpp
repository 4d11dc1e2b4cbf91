/*
 * Draws a string through one Label held as a protected child, and keeps the widget's size and the
 * label's scale in step with it. Widget::init has to succeed first, because it calls initRenderer,
 * which makes the label the setters work on. A setter that can alter the text's extent changes the
 * label and ends in followLabelSize, which offers the label's size to the widget and marks the fit
 * as stale. The fit itself waits for adaptRenderers, run before the next visit, so several changes
 * in a row cost one fit.
 */
#include "ui/Text.h"

#include <new>

#include "platform/FileUtils.h"
#include "text/Label.h"

namespace fern {
namespace ui {

ObjectFactory::TypeInfo Text::__Type("Text", &Text::createInstance);

Text::Text() = default;

Text::~Text() = default;

Text* Text::create() {
    // The nothrow form of new yields null when memory runs out, so createWith can be handed a null
    // pointer.
    return createWith(new (std::nothrow) Text(), [](Text* text) { return text->init(); });
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    return createWith(new (std::nothrow) Text(),
                      [&](Text* text) { return text->init(textContent, fontName, fontSize); });
}

Ref* Text::createInstance() {
    return create();
}

std::string Text::getDescription() const {
    return "Label";
}

bool Text::init() {
    return Widget::init();
}

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    // The name comes first: it settles _type, by which setFontSize picks the TTF or the
    // system-font path.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, -1, -1);
}

void Text::followLabelSize() {
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    // Set here as well as in onSizeChanged, since setContentSize returns early on an equal size:
    // under a custom size the text can change while the widget's size does not.
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text) {
    if (text == _labelRenderer->getString()) return;
    _labelRenderer->setString(text);
    followLabelSize();
}

const std::string& Text::getString() const {
    return _labelRenderer->getString();
}

void Text::setFontSize(float size) {
    if (_type == Type::TTF) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    } else {
        _labelRenderer->setSystemFontSize(size);
    }
    _fontSize = size;
    followLabelSize();
}

void Text::setFontName(const std::string& name) {
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        // A size set while a system font was in use went to the label's system-font setting, not
        // into the TTF config, so it is carried over here.
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->setSystemFontName(name);
        // _type still holds the old kind at this point, so only a switch away from TTF asks for
        // the refresh.
        if (_type == Type::TTF) _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    _fontName = name;
    followLabelSize();
}

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // Stored before followLabelSize, which applies _customSize when the size is not ignored.
    if (!_ignoreSize) _customSize = size;
    followLabelSize();
}

const Size& Text::getTextAreaSize() const {
    return _labelRenderer->getDimensions();
}

Node* Text::getVirtualRenderer() {
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const {
    return _labelRenderer->getContentSize();
}

Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        // Measures the label with its dimensions cleared, then gives it the content size, as
        // labelScaleChangedWithSize does.
        _labelRenderer->setDimensions(0, 0);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

void Text::onPressStateChangedToNormal() {
    if (!_touchScaleChangeEnabled) return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!_touchScaleChangeEnabled) return;
    // The offset is added, not multiplied: a fitted scale of 1.2 becomes 1.7 while pressed.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

void Text::onPressStateChangedToDisabled() {}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers() {
    if (!_labelRendererAdaptDirty) return;
    labelScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize() {
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        // The label is laid out in the content box before it is measured: a 200 by 50 box and a
        // resulting 200 by 40 label give scales of 1 and 1.25.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        // A zero extent would divide by zero below.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        // Kept so that a release returns to the fitted scale, not to 1.
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* Text::createCloneInstance() {
    return create();
}

void Text::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    if (!model) return;
    setFontName(model->_fontName);
    setFontSize(model->_fontSize);
    _labelRenderer->setTextColor(model->_labelRenderer->getTextColor());
    setString(model->_labelRenderer->getString());
    setTouchScaleChangeEnabled(model->_touchScaleChangeEnabled);
    _labelRenderer->setAlignment(model->_labelRenderer->getHorizontalAlignment(),
                                 model->_labelRenderer->getVerticalAlignment());
    setTextAreaSize(model->_labelRenderer->getDimensions());
    // Comes last because setTextAreaSize, when the size is not ignored, makes the label's
    // dimensions the custom size and so resizes the widget.
    setContentSize(model->getContentSize());
}

}  // namespace ui
}  // namespace fern
