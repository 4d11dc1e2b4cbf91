#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Protocols.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "platform/FontDefinition.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"
#include "scene/BoundsCulling.h"
#include "scene/Node.h"
#include "scene/SpriteBatchNode.h"
#include "text/FontAtlas.h"
#include "text/LabelProtocol.h"
#include "text/TTFConfig.h"

namespace fern {

class EventListenerCustom;
class LabelLetter;
class Sprite;
class Texture2D;

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ALL = 4,
};

// Text from an outline font, a bitmap font or a character map, laid out letter by letter over a glyph atlas
// and drawn one quad per letter; or system-font text drawn by the device into one texture. Setters only
// mark what changed: the text is laid out again at the next visit, content-size query or letter request.
class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    enum class LabelType {
        TTF = 0,
        BMFONT = 1,
        CHARMAP = 2,
        STRING_TEXTURE = 3,
    };

    // One laid-out UTF-16 unit.
    struct LetterInfo {
        char16_t utf16Char = 0;
        bool valid = false;
        // Top-left corner of the glyph, before the line offset and the letter offset y.
        float positionX = 0;
        float positionY = 0;
        int atlasIndex = 0;
        int lineIndex = 0;
    };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    // Font sources; false (and a reset label) when the font cannot be had.
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    int getStringNumLines() const { return _numberOfLines; }
    int getStringLength();

    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);

    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }

    virtual void updateContent();
    // The letter's own sprite, or null for system-font text, line feeds and indices past the text.
    virtual LabelLetter* getLetter(int letterIndex);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    virtual void setFontDefinition(const FontDefinition& textDefinition);
    FontDefinition getFontDefinition() const { return _getFontDefinition(); }
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }
    LabelType getLabelType() const { return _currentLabelType; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }

    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    using Node::draw;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;
    void updateColor() override;

    // What a test or a tool may inspect of the layout.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    Sprite* getTextSprite() const { return _textSprite; }
    Sprite* getShadowSprite() const { return _shadowNode; }

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    void reset();
    virtual bool alignText();
    virtual void updateShaderProgram();

    // Layout (word or character wrap, the shared finish, alignment offsets).
    bool multilineTextWrapByWord();
    bool multilineTextWrapByChar();
    // The wrap both share, parameterised by the break rule.
    template <class UnitLength>
    bool multilineTextWrap(UnitLength&& unitLength);
    void recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char16_t utf16Char);
    void computeAlignmentOffset();
    int getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen) const;
    void finishLayout(int lineIndex, float lineRightEdge, float longestLine, float highestY, float lowestY);
    // The atlas's definition, or an all-zero invalid one.
    const FontLetterDefinition& letterDefinition(char16_t code) const;

    void updateQuads();
    void computeHorizontalKernings(const std::u16string& stringToRender);
    void updateLetterSprites();
    Vec2 letterPosition(const LetterInfo& info, const FontLetterDefinition& definition) const;
    void clearBatchNodes();

    void onDraw(const Mat4& transform, bool transformUpdated);
    // The colour every quad takes from the label's displayed colour and opacity.
    Color4B quadColor() const;
    void onDrawShadow(GLProgram* glProgram);
    void drawAllQuads();
    void updateLetterTransforms();

    // Whether the outline font can stroke an outline of this size (none is held too); logs one it cannot.
    static bool outlineHeld(int outlineSize);

    FontDefinition _getFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    // Where setString converts the text before taking it; kept for its capacity.
    std::u16string _convertedText;
    int _numberOfLines = 0;

    std::string _bmFontPath;
    TTFConfig _fontConfig;
    // The label's own copy of the configuration's custom glyphs, which the stored configuration points into.
    std::string _customGlyphs;
    float _outlineSize = 0;

    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;

    FontAtlas* _fontAtlas = nullptr;
    Vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    int _lengthOfString = 0;

    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    std::unique_ptr<int[]> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0;
    float _tailoredTopY = 0;
    float _tailoredBottomY = 0;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;

    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    // The copy of the transform that the custom command's drawing uses, and whether it changed.
    Mat4 _drawTransform;
    bool _drawTransformUpdated = false;

    Mat4 _shadowTransform;
    GLint _uniformEffectColor = -1;
    GLint _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;

    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::BLEND_PREMULTIPLIED;
    BoundsCulling _culling;
    bool _isOpacityModifyRGB = false;

    std::unordered_map<int, LabelLetter*> _letters;

    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;

    friend class LabelLetter;
};

}  // namespace fern
