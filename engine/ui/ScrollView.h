#pragma once

#include <string>
#include <vector>

#include "actions/ActionTweenDelegate.h"
#include "math/Geometry.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "scene/Layer.h"

namespace fern {

class Event;
class Touch;

namespace extension {

class ScrollView;

// Told about every change of a scroll view's content offset and zoom.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

// A window (the view) onto a larger node (the container) that moves under it: dragged with one finger,
// coasting after the finger lifts, resisting and bouncing back beyond its limits, pinched to zoom, or moved
// by program. What it draws is clipped to the view with the scissor test, inside any outer scissor.
// Every node added to the view goes into the container.
class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction {
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    // With no container a plain layer becomes the container. Null when initialisation fails.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    ScrollView();
    ~ScrollView() override;

    // A 200 x 200 view with a container of its own.
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // Replaces the one-by-one touch listener; switching off forgets every held touch at once.
    void setTouchEnabled(bool enabled);

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // Zooms; the key is not used.
    void updateTweenAction(float value, const std::string& key) override;

    // Not retained.
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    // The container's position. Animated moves take 0.15 s; a view that does not bounce clamps to the
    // container's limits.
    Vec2 getContentOffset() const;
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);

    // Scales the container about the pinch point, or the view's centre outside a pinch, within the zoom
    // limits.
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float scale) { _minScale = scale; }
    void setMaxScale(float scale) { _maxScale = scale; }

    bool isBounceable() const { return _bounceable; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }

    Node* getContainer() const { return _container; }
    const Size& getViewSize() const { return _viewSize; }

    // The container's content size; setting it recomputes the bounce limits.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // The container's offsets between which it scrolls freely.
    Vec2 minContainerOffset();
    Vec2 maxContainerOffset();
    // The limits of coasting: a fifth of the view beyond the container's offsets.
    void updateInset();
    // Brings the container back within its limits; content smaller than the view goes to the top left.
    void relocateContainer(bool animated);

    // The view's rectangle in world coordinates, positive in size under mirroring scales.
    Rect getViewRect();
    bool hasVisibleParents() const;

    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Layer::visit;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The per-frame coasting after a drag, until the motion fades or passes the insets.
    void deaccelerateScrolling(float dt);
    // Every frame of an animated offset.
    void performedAnimatedScroll(float dt);
    // At the end of an animated offset, given the container.
    void stoppedAnimatedScroll(Node* node);

    // Render-time steps around the children: narrow the scissor to the view, then restore it.
    void onBeforeDraw();
    void onAfterDraw();

protected:
    // Forgets a finger; with none left, no drag goes on.
    void releaseTouch(Touch* touch);
    // The distance of the two held fingers in the container's coordinates.
    float fingerDistanceInContainer() const;

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    // Retained beyond the child list, so removing every child cannot free it while the view still uses it.
    Node* _container = nullptr;
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    std::vector<Touch*> _touches;
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

}  // namespace extension
}  // namespace fern
