/*
 * Runs the touch, size, focus and cloning machinery that concrete widgets plug their renderers
 * into. A claimed touch updates the highlight, climbs the chain of parent widgets and then reaches
 * the widget's own callbacks through deliverTouchEvent. Size changes funnel through
 * setContentSize, whose onSizeChanged hook makes the widget children size and place themselves
 * again, so one change can ripple down the tree. Percentages are worked out against the parent
 * mainly while the widget is running, and onEnter brings size and position up to date before that.
 * Focus is the one state shared between widgets, held in two static pointers.
 */
#include "ui/Widget.h"

#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "scene/Camera.h"
#include "ui/FocusNavigator.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace fern {
namespace ui {

// onFocusChange points this at the widget gaining focus, and cleanupWidget clears it when that
// widget is destroyed, so it does not dangle.
Widget* Widget::_focusedWidget = nullptr;
FocusNavigator* Widget::_focusNavigator = nullptr;

Widget::Widget() = default;

Widget::~Widget() {
    cleanupWidget();
}

Widget* Widget::create() {
    return createWith(new (std::nothrow) Widget(), &Widget::init);
}

void Widget::cleanupWidget() {
    // The listener's callbacks capture this widget's raw pointer, so it has to leave the
    // dispatcher before the widget goes. The release balances the retain in setTouchEnabled.
    if (_touchListener) {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    if (_focusedWidget == this) {
        // The navigator goes together with the widget that has focus. Deleting a null navigator
        // does nothing.
        delete _focusNavigator;
        _focusNavigator = nullptr;
        _focusedWidget = nullptr;
    }
}

std::string Widget::getDescription() const {
    return "Widget";
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // Runs before the hook and the sizing below, since both may use the renderer. Being virtual,
    // it reaches the subclass here, which it could not do from the constructor.
    initRenderer();
    // Set directly, so the hook runs even when the style already was NORMAL.
    _bright = true;
    _brightStyle = BrightStyle::NORMAL;
    onPressStateChangedToNormal();
    // Captures this widget, so each widget needs its own; copyProperties accordingly leaves it
    // out.
    onFocusChanged = [this](Widget* losing, Widget* getting) { onFocusChange(losing, getting); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // _ignoreSize starts out false, so this counts as a change and gives the widget its renderer's
    // size at once.
    ignoreContentAdaptWithSize(true);
    return true;
}

// ---- state

void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    // There is no check for an unchanged value: the matching hook runs on every call. Darkening
    // leaves _brightStyle alone, and brightening resets it to NORMAL, so a widget darkened while
    // highlighted does not come back highlighted.
    _bright = bright;
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlighted) {
    // Recorded even when the widget is dark, because onTouchEnded decides between ENDED and
    // CANCELED by this flag and not by the visible style.
    _highlight = highlighted;
    if (_bright) {
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    // onTouchMoved sets the highlight on every move; this keeps the hooks from running again while
    // the finger stays on the same side of the edge.
    if (_brightStyle == style) return;
    _brightStyle = style;
    if (style == BrightStyle::HIGHLIGHT) {
        onPressStateChangedToPressed();
    } else {
        onPressStateChangedToNormal();
    }
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// ---- touch

void Widget::setTouchEnabled(bool enabled) {
    // Keeps retain and release paired: the branch that disables touch relies on a listener made by
    // an earlier enabling.
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // This reference is given back when touch is disabled or, failing that, in cleanupWidget.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            return onTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            onTouchCancelled(touch, event);
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        getEventDispatcher()->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

bool Widget::isSwallowTouches() const {
    return _touchListener && _touchListener->isSwallowTouches();
}

// Claims the touch by returning true, after the state checks, the widget's own rectangle and the
// clipping layouts above have all accepted it. The parents hear of BEGAN before the widget's own
// callbacks do.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        _touchBeganPosition = touch->getLocation();
        // The camera through which the dispatcher offers the touch.
        const Camera* camera = Camera::_visitingCamera;
        if (hitTest(_touchBeganPosition, camera, nullptr) &&
            isClippingParentContainsPoint(_touchBeganPosition)) {
            // Kept for the rest of the touch: onTouchMoved tests against this camera, and
            // propagateTouchEvent lends it to the parents.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) return false;

    setHighlighted(true);
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget drops the highlight and sliding back restores it, so the last move
    // settles how the release will count.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the propagation, so a parent that cleared the highlight turns this release into
    // CANCELED, and before the next line, which would erase the answer. The end position itself is
    // not hit-tested.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch*, Event*) {
    // Unlike the other three handlers, this one does not propagate: only the widget's own
    // callbacks hear of the cancellation.
    setHighlighted(false);
    cancelUpEvent();
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const {
    // The transform takes the point into the widget's own space, where the content rectangle
    // starts at the origin whatever the anchor point.
    const Rect bounds(0, 0, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), bounds, hitPoint);
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    _affectByClipping = false;
    Layout* clippingParent = nullptr;
    // Climbs by direct widget parents, so a plain node in between ends the search.
    for (Widget* parent = getWidgetParent(); parent; parent = parent->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout && layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }
    if (!clippingParent) return true;

    _affectByClipping = true;
    const Camera* camera = Camera::_visitingCamera ? Camera::_visitingCamera : _hittedByCamera;
    if (!clippingParent->hitTest(point, camera, nullptr)) return false;
    // Only the nearest clipping layout is tested here; it then asks the same of the next one above
    // it, so nested clips must all contain the point.
    return clippingParent->isClippingParentContainsPoint(point);
}

Widget* Widget::getWidgetParent() {
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::getAncestorWidget(Node* node) {
    // Passes over plain nodes, unlike getWidgetParent, which looks at the direct parent alone. A
    // null node gives null.
    for (Node* ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(ancestor)) return widget;
    }
    return nullptr;
}

bool Widget::isAncestorsEnabled() {
    for (Widget* ancestor = getAncestorWidget(this); ancestor; ancestor = getAncestorWidget(ancestor)) {
        if (!ancestor->isEnabled()) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible(Node* node) {
    // Walks every node rather than only widgets, since a hidden plain node hides what is below it
    // too.
    for (Node* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    return true;
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // By default a parent only passes the event further up, with the original sender. An override
    // that does not call on stops the climb there.
    propagateTouchEvent(event, sender, touch);
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    Widget* widgetParent = getWidgetParent();
    if (!widgetParent) return;
    // The parent was not hit itself, so it borrows the camera for the length of the call. Each
    // level does the same for the next one up, and the loan is cleared on the way back.
    widgetParent->_hittedByCamera = _hittedByCamera;
    widgetParent->interceptTouchEvent(event, sender, touch);
    widgetParent->_hittedByCamera = nullptr;
}

void Widget::pushDownEvent() {
    deliverTouchEvent(TouchEventType::BEGAN);
}

void Widget::moveEvent() {
    deliverTouchEvent(TouchEventType::MOVED);
}

void Widget::releaseUpEvent() {
    deliverTouchEvent(TouchEventType::ENDED);
}

void Widget::cancelUpEvent() {
    deliverTouchEvent(TouchEventType::CANCELED);
}

void Widget::deliverTouchEvent(TouchEventType type) {
    retain();
    // Copies, so that a callback may replace the callbacks while it runs.
    if (_touchEventCallback) {
        const TouchCallback callback = _touchEventCallback;
        callback(this, type);
    }
    // The target is not retained, so it has to stay alive for as long as this widget can deliver
    // touches to it.
    if (_touchEventListener && _touchEventSelector) {
        (_touchEventListener->*_touchEventSelector)(this, static_cast<int>(type));
    }
    // A click is a release that counted as ENDED, and it is reported after the touch callbacks.
    if (type == TouchEventType::ENDED && _clickEventListener) {
        const ClickCallback callback = _clickEventListener;
        callback(this);
    }
    release();
}

// ---- flipping

void Widget::setFlippedX(bool flippedX) {
    // Read before the flag changes, because getScaleX interprets the stored value by the flag.
    // From an unflipped scale of 2, this reads 2, stores -2 and still reports 2; with the flag set
    // first it would read -2 and store 2, showing no flip.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    // The same order as in setFlippedX, for the same reason.
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) {
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const {
    const float stored = ProtectedNode::getScaleX();
    return _flippedX ? -stored : stored;
}

void Widget::setScaleY(float scaleY) {
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const {
    const float stored = ProtectedNode::getScaleY();
    return _flippedY ? -stored : stored;
}

void Widget::setScale(float scale) {
    // Goes through the widget's own setters so that a flip survives a uniform scale.
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

float Widget::getScale() const {
    // Reports the horizontal scale alone, even when the two axes differ.
    return getScaleX();
}

void Widget::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// ---- size and position

Size Widget::sizeToApply(const Size& requested) const {
    return _ignoreSize ? getVirtualRendererSize() : requested;
}

Size Widget::parentSizeForPercent() const {
    // The widget parent when there is one, else the plain parent; both are the node's parent.
    return _parent ? _parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& contentSize) {
    if (contentSize.equals(_contentSize)) return;
    ProtectedNode::setContentSize(contentSize);
    // Records what was asked for, even when the renderer's size replaces it as the content size
    // just below.
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize) {
        // Through the node's setter, so the anchor point in points follows the size the widget keeps.
        ProtectedNode::setContentSize(getVirtualRendererSize());
    }
    // Keeps the percentages in step with a size set in points: a width of 100 in a parent 400 wide
    // gives 0.25. A parent without extent gives 0 instead of a division by zero.
    if (!_usingLayoutComponent && _running) {
        const Size parentSize = parentSizeForPercent();
        _sizePercent.x = parentSize.width > 0 ? _customSize.width / parentSize.width : 0;
        _sizePercent.y = parentSize.height > 0 ? _customSize.height / parentSize.height : 0;
    }
    // Reached for every request that differed from the old content size, even if the renderer's
    // size was put back meanwhile.
    onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    Size candidate = _customSize;
    // Outside a running scene the parent's size is not consulted and the custom size stands. The
    // stored percentage is applied by updateSizeAndPosition on entering, if the size type is
    // PERCENT.
    if (_running) {
        const Size parentSize = parentSizeForPercent();
        candidate = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(sizeToApply(candidate));
    // setContentSize takes its argument as the custom size, which is the renderer's size while the
    // size is ignored, so the wanted size is put back here.
    _customSize = candidate;
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    // With _unifySize set, the argument has no effect: the flag stays as it was and the custom
    // size is applied again.
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (_ignoreSize == ignore) return;
    _ignoreSize = ignore;
    setContentSize(sizeToApply(_customSize));
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    // Passing the custom size also puts into effect a value stored in _customSize just before the
    // call, as Text::setTextAreaSize does.
    setContentSize(_unifySize || _ignoreSize ? size : _customSize);
}

void Widget::updateSizeAndPosition(const Size& parentSize) {
    // ABSOLUTE keeps the points and derives the percentage; PERCENT keeps the percentage and
    // derives the points. In a parent of 400 by 300, percentages of 0.5 and 0.1 give 200 by 30.
    switch (_sizeType) {
        case SizeType::ABSOLUTE:
            setContentSize(sizeToApply(_customSize));
            _sizePercent.x = parentSize.width > 0 ? _customSize.width / parentSize.width : 0;
            _sizePercent.y = parentSize.height > 0 ? _customSize.height / parentSize.height : 0;
            break;
        case SizeType::PERCENT: {
            const Size candidate(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
            setContentSize(sizeToApply(candidate));
            // Restores the percentage-based size as the custom one, as in setSizePercent.
            _customSize = candidate;
            break;
        }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
        case PositionType::ABSOLUTE:
            // One missing extent zeroes both position percentages, whereas the size percentages
            // above are guarded axis by axis.
            if (parentSize.width <= 0 || parentSize.height <= 0) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            }
            break;
        case PositionType::PERCENT:
            position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
            break;
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position) {
    // Before the widget runs, the percentage is left alone and onEnter's update settles it. Under
    // a plain parent node it is not touched here either.
    if (!_usingLayoutComponent && _running) {
        if (Widget* widgetParent = getWidgetParent()) {
            const Size& parentSize = widgetParent->getContentSize();
            if (parentSize.width <= 0 || parentSize.height <= 0) {
                _positionPercent = Vec2::ZERO;
            } else {
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            }
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::onSizeChanged() {
    if (_usingLayoutComponent) return;
    // A child whose content size really changes runs its own onSizeChanged, so the update travels
    // down until sizes stop changing. Plain nodes are skipped, and widgets below them are not
    // reached from here.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) widget->updateSizeAndPosition(_contentSize);
    }
}

float Widget::getLeftBoundary() const {
    // The anchor point is a fraction of the size: at x 100 with anchor 0.5 and width 40, the edges
    // are 80 and 120. The widget's scale is not taken into account.
    return getPosition().x - getAnchorPoint().x * _contentSize.width;
}

float Widget::getBottomBoundary() const {
    return getPosition().y - getAnchorPoint().y * _contentSize.height;
}

float Widget::getRightBoundary() const {
    return getLeftBoundary() + _contentSize.width;
}

float Widget::getTopBoundary() const {
    return getBottomBoundary() + _contentSize.height;
}

// ---- layout parameters and component

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
    return _layoutParameterDictionary.at(static_cast<int>(_layoutParameterType));
}

LayoutComponent* Widget::getOrCreateLayoutComponent() {
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::COMPONENT_NAME));
    if (component) return component;
    component = LayoutComponent::create();
    addComponent(component);
    return component;
}

// ---- focus

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (onNextFocusedWidget) {
        // A null answer from the callback falls through to the normal search. A widget it does
        // return receives focus right here, before the caller sees it.
        if (Widget* next = onNextFocusedWidget(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // Returning current means that focus stays where it is.
    if (!isFocused() && !currentLayout) return current;
    // An enclosing layout has precedence; a layout searches within itself only when its direct
    // parent is not a layout.
    if (auto* parentLayout = dynamic_cast<Layout*>(_parent)) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    if (currentLayout) return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::dispatchFocusEvent(Widget* losing, Widget* getting) {
    // Focus can only be lost by the widget that has it.
    if (losing && !losing->isFocused()) losing = _focusedWidget;
    // Also covers the case where both are null.
    if (getting == losing) return;

    // The gaining widget is told first. With the default callbacks both calls run onFocusChange
    // with the same pair, and the second merely sets the same state again.
    if (getting && getting->onFocusChanged) getting->onFocusChanged(losing, getting);
    if (losing && losing->onFocusChanged) losing->onFocusChanged(losing, getting);

    // Lives on the stack, so a listener may not hold on to it after the dispatch returns.
    EventFocus event(losing, getting);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* losing, Widget* getting) {
    if (losing) losing->_focused = false;
    if (getting) {
        getting->_focused = true;
        _focusedWidget = getting;
        if (_focusNavigator) _focusNavigator->setFirstFocusedWidget(getting);
    }
}

// ---- cloning

Widget* Widget::clone() {
    // The virtual factory decides the class; the properties and children are then copied onto the
    // empty instance.
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copyClonedWidgetChildren(Widget* model) {
    for (Node* child : model->getChildren()) {
        // Plain nodes among the children are not cloned. Each widget child goes through clone
        // itself, so whole subtrees are copied.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = widget->clone()) addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // Has to follow setEnabled, which forces brightness to match: a model that is enabled but dark
    // would otherwise give a bright clone.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    _actionTag = model->_actionTag;
    // Assigned directly, since ignoreContentAdaptWithSize would resize at once, and ahead of
    // setContentSize, which consults the flag.
    _ignoreSize = model->_ignoreSize;
    // The content size before the custom size, which it would overwrite.
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    // A fresh clone is not running yet, so this leaves the position percentage copied above
    // intact.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    // After the scales, so that the flips turn the copied scales.
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    _touchEventCallback = model->_touchEventCallback;
    _touchEventListener = model->_touchEventListener;
    _touchEventSelector = model->_touchEventSelector;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    // Comes after the common properties, so a subclass's setters already work with the copied size
    // mode and custom size.
    copySpecialProperties(model);

    for (const auto& entry : model->_layoutParameterDictionary) {
        // Each parameter is cloned so that the copy and its model can be changed independently.
        // setLayoutParameter moves the current kind along on every pass.
        if (LayoutParameter* copy = entry.second->clone()) setLayoutParameter(copy);
    }
    // The map keeps no order: the clone uses the kind its model uses.
    _layoutParameterType = model->_layoutParameterType;
}

// ---- lifecycle and drawing

void Widget::onEnter() {
    // When the script handles the event, everything below is skipped, the base class's onEnter
    // included.
    if (scriptHandledKeepingFlag(kNodeOnEnter)) return;
    // Settles size and position against the parent before the base class enters. Without a parent,
    // percentages are taken of a zero size.
    if (!_usingLayoutComponent) updateSizeAndPosition(_parent ? _parent->getContentSize() : Size::ZERO);
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    if (scriptHandledKeepingFlag(kNodeOnExit)) return;
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden widget skips the refit too, so pending work such as Text's dirty flag waits for the
    // first visible visit.
    if (!_visible) return;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

}  // namespace ui
}  // namespace fern
