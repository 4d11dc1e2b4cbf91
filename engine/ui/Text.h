#pragma once

#include <string>

#include "base/ObjectFactory.h"
#include "math/Geometry.h"
#include "ui/Widget.h"

namespace fern {

class Label;

namespace ui {

// A label as a widget: the font name picks an outline-font file when such a file exists, else the
// system font; a custom size scales the label to fit; pressing can enlarge the text.
class Text : public Widget {
public:
    enum class Type {
        SYSTEM = 0,
        TTF = 1,
    };

    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    ~Text() override;

    std::string getDescription() const override;
    bool init() override;
    virtual Size getAutoRenderSize();
    virtual bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    Text();

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // The widget's content size follows the label's.
    void followLabelSize();
    void labelScaleChangedWithSize();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;

private:
    static ObjectFactory::TypeInfo __Type;
};

}  // namespace ui
}  // namespace fern
