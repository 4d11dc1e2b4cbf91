#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Map.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "scene/ProtectedNode.h"
#include "ui/LayoutParameter.h"

namespace fern {

class Camera;
class Event;
class EventListenerTouchOneByOne;
class Renderer;
class Touch;

namespace ui {

class FocusNavigator;
class LayoutComponent;

// The base of every UI widget. Its renderers live among the protected children, so the ordinary children
// are only what the widget's user adds. On top of the node it keeps an enabled / bright / highlighted
// state shown through three press-state hooks, turns the single touches it claims into BEGAN, MOVED, ENDED
// and CANCELED for its callbacks and its parent widgets, keeps a custom size against its renderer's natural
// one, and can be flipped and cloned.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int32_t {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class PositionType : int32_t {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class SizeType : int32_t {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    // ENDED only for a release on the widget, CANCELED otherwise.
    enum class TouchEventType : int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    // Where a widget's image comes from: an image file or a sprite-frame name.
    enum class TextureResType : int32_t {
        LOCAL = 0,
        PLIST = 1,
    };
    enum class BrightStyle : int32_t {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;
    using EventCallback = std::function<void(Ref* sender, int eventCode)>;
    // The older way of hearing touches: a member operation of a target object.
    using TouchEventSelector = void (Ref::*)(Ref* sender, int eventCode);

    static Widget* create();

    ~Widget() override;

    std::string getDescription() const override;
    bool init() override;

    // The widget that has focus, if any.
    static Widget* getCurrentFocusedWidget() { return _focusedWidget; }

    // Told of every focus change this widget takes part in (losing, getting); init sets it to
    // onFocusChange.
    std::function<void(Widget* losing, Widget* getting)> onFocusChanged;
    // When set, overrides the search for the widget to move focus to.
    std::function<Widget*(FocusDirection direction)> onNextFocusedWidget;

    // ---- state

    // Enabling also brightens; disabling also darkens.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    // Sets the colour and opacity again so that they cascade to renderers made since.
    void updateChildrenDisplayedRGBA();

    // ---- touch

    // A swallowing one-by-one listener in scene-graph order exists exactly while touch is enabled.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isSwallowTouches() const;
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    // An empty callback clears it.
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    // Kept for containers that call it; the widget itself never does.
    virtual void addEventCallback(const EventCallback& callback) { _eventCallback = callback; }

    // ---- flipping: stored as a negative scale, read back positive

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;

    // ---- size and position

    virtual void setSize(const Size& size) { setContentSize(size); }
    // Percentages of the parent's content size.
    virtual void setSizePercent(const Vec2& percent);
    virtual const Size& getSize() const { return getContentSize(); }
    // Equal sizes (within the float epsilon) change nothing. The size asked for is kept as the custom size;
    // while the size is ignored the content size stays the renderer's.
    void setContentSize(const Size& contentSize) override;
    // Updates the position percent when the parent is a widget.
    void setPosition(const Vec2& position) override;
    using Node::setPosition;

    // The widget's edges in its parent's coordinates.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // Sets the size and position again against the parent's content size, by the size and position types.
    void updateSizeAndPosition(const Size& parentSize);

    // ---- hit testing and propagation

    // Whether the point, seen through the camera, falls on the widget's content rectangle.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Whether every clipping layout above the widget contains the point.
    bool isClippingParentContainsPoint(const Vec2& point);
    // The parent when it is a widget.
    Widget* getWidgetParent();
    // Hands a touch event of a child widget up to the parent widget; containers override it to react.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);

    // ---- layout parameters

    // Kept under its own kind, which becomes the current one; null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    // The parameter of the current kind, or null.
    LayoutParameter* getLayoutParameter() const override;
    // The component that sizes the widget by edges and percentages, made on first use.
    LayoutComponent* getOrCreateLayoutComponent();

    // ---- renderers

    // On: the content size follows the renderer's natural size; off: the custom size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    virtual Node* getVirtualRenderer() { return this; }
    // The renderer's natural size.
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- focus

    bool isFocused() const { return _focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    // Whether a layout's focus search may stop on this widget.
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    // The widget to move focus to from `current` in a direction.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Tells both widgets and every focus listener that focus moves from `losing` to `getting`.
    void dispatchFocusEvent(Widget* losing, Widget* getting);
    // The default focus-changed callback.
    void onFocusChange(Widget* losing, Widget* getting);

    // ---- cloning

    // A new autoreleased widget of the same class with this one's properties and clones of its widget
    // children.
    Widget* clone();

    // ---- lifecycle and drawing

    void onEnter() override;
    void onExit() override;
    // Brings the renderers up to date first.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    Widget();

    // Reacts to a new content size: the widget children size and place themselves against it.
    virtual void onSizeChanged();
    // Makes the nodes that draw the widget.
    virtual void initRenderer() {}
    // The press-state hooks: subclasses change their look here.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    // Refits the renderers to the current size; runs before every visit.
    virtual void adaptRenderers() {}
    // An empty autoreleased widget of the same class.
    virtual Widget* createCloneInstance();
    // What a subclass adds to the copied properties.
    virtual void copySpecialProperties(Widget* model) {}
    virtual void copyClonedWidgetChildren(Widget* model);

    void copyProperties(Widget* model);
    // For subclasses after a new image or text: the content size follows it unless a custom size rules.
    void updateContentSizeWithTextureSize(const Size& size);

    void pushDownEvent();
    void moveEvent();

    // The nearest ancestor of the node that is a widget.
    Widget* getAncestorWidget(Node* node);
    bool isAncestorsEnabled();
    bool isAncestorsVisible(Node* node);
    void cleanupWidget();

    static Widget* _focusedWidget;           // not owned
    static FocusNavigator* _focusNavigator;  // owned

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    // Whether the last clipping test found a clipping layout above.
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;

    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    // Copied by clones, read by nothing else.
    int _actionTag = 0;

    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;

    // Whether the last touch-began passed every test, and through which camera.
    bool _hitted = false;
    const Camera* _hittedByCamera = nullptr;               // not owned
    EventListenerTouchOneByOne* _touchListener = nullptr;  // retained

    // In GL coordinates.
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;

    bool _flippedX = false;
    bool _flippedY = false;

    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;

    bool _focused = false;
    bool _focusEnabled = true;

    Ref* _touchEventListener = nullptr;  // not retained
    TouchEventSelector _touchEventSelector = nullptr;
    TouchCallback _touchEventCallback;
    ClickCallback _clickEventListener;
    EventCallback _eventCallback;

private:
    // Each touch event keeps the widget alive while its callbacks run, so a callback may remove it.
    void deliverTouchEvent(TouchEventType type);
    // Switches between NORMAL and HIGHLIGHT, telling the hooks only of a change.
    void setBrightStyle(BrightStyle style);
    // The size to take when a size is applied: the renderer's while the size is ignored.
    Size sizeToApply(const Size& requested) const;
    // The content size of the widget parent, else of the plain parent.
    Size parentSizeForPercent() const;
};

}  // namespace ui
}  // namespace fern
