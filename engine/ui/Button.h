#pragma once

#include <cstdint>
#include <string>

#include "base/ObjectFactory.h"
#include "base/Types.h"
#include "math/Geometry.h"
#include "ui/Widget.h"

namespace fern {

class Label;
class SpriteFrame;

namespace ui {

class Scale9Sprite;

// The push button: three nine-slice renderers, for the normal, pressed and disabled look, and an optional
// title label above them. Pressing shows the pressed image, or zooms the normal one when there is none;
// disabling shows the disabled image, or the normal one in grey. While the size is ignored (the default)
// the button takes its normal image's size; otherwise the renderers are fitted to the button by scaling
// or, with nine-slicing on, by stretching their centres.
class Button : public Widget {
public:
    enum class FontType : int32_t {
        SYSTEM = 0,
        TTF = 1,
        BMFONT = 2,
    };

    static Button* create();
    // Names of image files (LOCAL) or sprite frames (PLIST); an empty name loads nothing. A missing image
    // is logged and leaves its renderer empty: without a normal image the button has no size and cannot
    // be hit.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "",
                          TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Button() override;

    std::string getDescription() const override;
    bool init() override;

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    virtual bool init(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disableImage, TextureResType texType = TextureResType::LOCAL);
    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    // Per axis the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;

    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // Clamped to the renderer's texture; applied only while nine-slicing is on.
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    void setTitleText(const std::string& text);
    // "" without a title.
    std::string getTitleText() const;
    // Truncated to whole points; a bitmap font keeps its own size.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(_fontSize); }
    // An existing ".fnt" file is a bitmap font, any other existing file an outline font, anything else the
    // name of a system font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Null until a title property is first set.
    Label* getTitleRenderer() const { return _titleRenderer; }
    FontType getFontType() const { return _type; }

    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisableRenderer; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    Button();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // What follows a new normal, pressed or disabled image.
    void setupNormalTexture();
    void setupPressedTexture();
    void setupDisabledTexture();
    // Clones load from the model's frames.
    void loadTextureNormal(SpriteFrame* frame);
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    void updateContentSize();
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    void createTitleRenderer();

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisableRenderer = nullptr;
    Label* _titleRenderer = nullptr;

    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;

    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;

    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;

    float _normalTextureScaleXInSize = 1.0f;
    float _normalTextureScaleYInSize = 1.0f;
    float _pressedTextureScaleXInSize = 1.0f;
    float _pressedTextureScaleYInSize = 1.0f;

    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;

    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;

    int32_t _fontSize = 10;
    FontType _type = FontType::SYSTEM;

private:
    // Loads `name` into `renderer`; a name that finds nothing is logged and changes nothing.
    void loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType);
    // The fitting step all three renderers share: scale or stretch the renderer to the button's size and
    // centre it. The scales used land in `scaleX` and `scaleY`, which are null for a renderer that does
    // not keep them.
    void fitRenderer(Scale9Sprite* renderer, const Size& textureSize, float* scaleX, float* scaleY);

    static ObjectFactory::TypeInfo __Type;
};

}  // namespace ui
}  // namespace fern
