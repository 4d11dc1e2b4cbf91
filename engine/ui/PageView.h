#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/ObjectFactory.h"
#include "base/Vector.h"
#include "ui/Layout.h"

namespace fern {
namespace ui {

// Pages of the view's own size side by side (or one above the other) around the current page, clipped to
// the view. A drag moves them all, held at both ends; a release settles on the next, the previous or the
// same page in a 0.2 s scroll and then announces the turn. A drag that starts on a button on a page is
// taken over once the finger has moved more than a few points along the paging axis.
class PageView : public Layout {
public:
    enum class Direction : int32_t {
        HORIZONTAL = 0,
        VERTICAL = 1,
    };
    // Of the last finger movement.
    enum class TouchDirection : int32_t {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class EventType : int32_t {
        TURNING = 0,
    };

    using PageViewCallback = std::function<void(Ref* sender, EventType type)>;
    // The older way of hearing turns: a member operation of a target object, given code 0.
    using SEL_PageViewEvent = void (Ref::*)(Ref* sender, int eventCode);

    static PageView* create();
    // The object factory's maker.
    static Ref* createInstance();

    ~PageView() override;

    std::string getDescription() const override;
    // Clipping by the stencil is on from the start.
    bool init() override;

    // A page already held, or none, is ignored.
    void addPage(Layout* page);
    const Vector<Layout*>& getPages() const { return _pages; }
    // Settles on the page in 0.2 s, announcing the turn then; indices out of range are ignored.
    void scrollToPage(int64_t index);
    int64_t getCurrentPageIndex() const { return _curPageIdx; }

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // How far the current page must be dragged for a release to turn it; half the view when not set.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool flag) { _usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }
    void addEventListener(const PageViewCallback& callback) { _pageViewCallback = callback; }
    void addEventListenerPageView(Ref* target, SEL_PageViewEvent selector);

    // The view places its pages itself: the type stays ABSOLUTE.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    void onEnter() override;
    void update(float delta) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Moves every page by the offset, held where the first or last page would leave the view; true when
    // the whole offset was applied.
    virtual bool scrollPages(const Vec2& offset);

protected:
    PageView();

    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void updateAllPagesPosition();
    void updateAllPagesSize();
    void movePages(const Vec2& offset);
    void autoScroll(float delta);
    void pageTurningEvent();

    bool _isAutoScrolling = false;
    float _autoScrollDistance = 0;
    float _autoScrollSpeed = 0;
    // 0 and 2 move the pages toward negative coordinates, 1 and 3 toward positive.
    int _autoScrollDirection = 0;
    Direction _direction = Direction::HORIZONTAL;
    // -1 without pages.
    int64_t _curPageIdx = -1;
    Vector<Layout*> _pages;
    TouchDirection _touchMoveDirection = TouchDirection::LEFT;
    Widget* _leftBoundaryChild = nullptr;   // the first page, not owned
    Widget* _rightBoundaryChild = nullptr;  // the last page, not owned
    float _leftBoundary = 0;
    float _rightBoundary = 0;
    float _customScrollThreshold = 0;
    bool _usingCustomScrollThreshold = false;
    float _childFocusCancelOffset = 5.0f;
    Ref* _pageViewEventListener = nullptr;  // not retained
    SEL_PageViewEvent _pageViewEventSelector = nullptr;
    PageViewCallback _pageViewCallback;

private:
    static ObjectFactory::TypeInfo __Type;
};

}  // namespace ui
}  // namespace fern
