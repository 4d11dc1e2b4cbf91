#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/ObjectFactory.h"
#include "base/Types.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace fern {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

class Scale9Sprite;

// The container widget. Its ordinary children are placed by a layout manager of its type (or left where
// they are), optionally clipped to its rectangle by the stencil buffer or the scissor box, and drawn over an
// optional background: a solid colour or a gradient below an image, whole or nine-sliced. It also moves
// focus between its children.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int32_t {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class ClippingType : int32_t {
        STENCIL = 0,
        SCISSOR = 1,
    };
    enum class BackGroundColorType : int32_t {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };

    static Layout* create();
    // The object factory's maker.
    static Ref* createInstance();

    ~Layout() override;

    std::string getDescription() const override;
    // A layout starts without a size of its own, anchored at its origin, and keeps the size it is given.
    bool init() override;

    // ---- children: a widget child gets a parameter of the kind the layout type places by

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- clipping

    // A stencil-clipping layout keeps a stencil shape of its size while clipping is on.
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The layout's rectangle in the GL view's points, cut to the clipping layout above; cached until the
    // layout moves or changes size.
    const Rect& getClippingRect();

    // ---- layout

    // Also supplies every widget child with a parameter of the new kind.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Places the children now.
    virtual void forceDoLayout();
    // Places the children at the next visit.
    virtual void requestDoLayout();

    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override;
    const Vector<Node*>& getLayoutElements() const override;

    // ---- background

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour.
    void setBackGroundColor(const Color3B& color);
    // The gradient's colours.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return _color; }
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // An image file (LOCAL) or a sprite-frame name (PLIST), centred in the layout; an empty name changes
    // nothing.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }

    // ---- focus

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Stepping past either end wraps around to the other.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // Off: focus entering the layout stays on the layout itself.
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    // Picks the child index that focus entering the layout goes to; init binds it to the nearest search.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // ---- lifecycle and drawing

    void onEnter() override;
    void onExit() override;
    // Lays the children out when asked to, then draws, clipped when clipping is on.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void supplyMissingLayoutParameter(Widget* widget);

    // ---- clipping, queued at visit time and run at render time

    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    void drawFullScreenQuadClearStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    void setStencilClippingSize(const Size& size);

    void addBackGroundImage();

    // ---- focus search

    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    int findFirstFocusEnabledWidgetIndex();
    Widget* getChildWidgetByIndex(long index) const;
    Widget* findFirstNonLayoutWidget();
    bool checkFocusEnabledChild() const;
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;

    // The stencil layer of the innermost stencil-clipping layout being drawn; -1 between frames.
    static int32_t _stencilLayer;

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;  // a protected child
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;        // a protected child
    LayerGradient* _gradientRender = nullptr;  // a protected child
    Color3B _color = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _cOpacity = 255;

    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;  // retained, never a child
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;  // not owned
    bool _clippingRectDirty = true;

    // The GL state the stencil steps change, saved before and restored after the children.
    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLuint _mask_layer_le = 0;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _doLayoutDirty = true;
    // Set while a child widget's touch is being handled by the layout (the page view's drag).
    bool _isInterceptTouch = false;

    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;

private:
    // The nearest or the farthest focus-enabled child from the widget, and that distance over the layout's
    // descendants.
    int findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool nearest);
    float calculateDistance(Widget* baseWidget, bool nearest);
    // Steps from `current` to the neighbouring child widget, skipping those focus cannot go to.
    Widget* stepFocus(FocusDirection direction, Widget* current, bool forward);
    // What a step that leaves the layout gives when nothing above takes the focus.
    static Widget* focusKeptBy(Widget* current);
    // Hands a child's focus search to the layout itself, or down into a child layout.
    Widget* focusOrEnter(Widget* current, Widget* target, FocusDirection direction);

    static ObjectFactory::TypeInfo __Type;
};

}  // namespace ui
}  // namespace fern
