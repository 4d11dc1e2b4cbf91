/*
 * Shows one view-sized page at a time, lets a drag move the whole strip of pages, and settles on a
 * page when the touch ends. doLayout places the pages around the current one and records the first
 * and last, which scrollPages needs to limit movement, so nothing scrolls before a layout. A
 * release picks a page through scrollToPage, which only sets up distance and speed; update then
 * moves the strip frame by frame and reports the turn at the end. Touches on child widgets join
 * the same path through interceptTouchEvent.
 */
#include "ui/PageView.h"

#include <cmath>
#include <new>

#include "base/Touch.h"

namespace fern {
namespace ui {

ObjectFactory::TypeInfo PageView::__Type("PageView", &PageView::createInstance);

namespace {

// Every settling scroll takes this long, however far it goes.
constexpr float kAutoScrollDuration = 0.2f;

}  // namespace

PageView::PageView() {
    setTouchEnabled(true);
}

PageView::~PageView() {
    _pageViewEventListener = nullptr;
    _pageViewEventSelector = nullptr;
}

PageView* PageView::create() {
    return createWith(new (std::nothrow) PageView(), &PageView::init);
}

Ref* PageView::createInstance() {
    return create();
}

std::string PageView::getDescription() const {
    return "PageView";
}

bool PageView::init() {
    if (!Layout::init()) return false;
    // The neighbouring pages lie just outside the view's edges and would be drawn there without
    // clipping.
    setClippingEnabled(true);
    return true;
}

// The flag matters as much as the value: without it, each release replaces the threshold with half
// the view's size.
void PageView::setCustomScrollThreshold(float threshold) {
    _customScrollThreshold = threshold;
    _usingCustomScrollThreshold = true;
}

void PageView::addEventListenerPageView(Ref* target, SEL_PageViewEvent selector) {
    _pageViewEventListener = target;
    _pageViewEventSelector = selector;
}

// ---- pages

void PageView::addPage(Layout* page) {
    // Null and pages already in the list are ignored, so a page has one place in the strip.
    if (!page || _pages.getIndex(page) != -1) return;
    addChild(page);
    _pages.pushBack(page);
    // An index of -1 means there are no pages; the first one added becomes the current page.
    if (_curPageIdx == -1) _curPageIdx = 0;
    _doLayoutDirty = true;
}

// Ignored, because the view positions its pages itself; getLayoutType reports ABSOLUTE whatever
// was passed.
void PageView::setLayoutType(Type) {}

Layout::Type PageView::getLayoutType() const {
    return Type::ABSOLUTE;
}

void PageView::doLayout() {
    // Adding a page or changing the size sets the flag. Running without it would snap the pages
    // back to their resting places in the middle of a drag.
    if (!_doLayoutDirty) return;
    updateAllPagesPosition();
    updateAllPagesSize();
    _leftBoundaryChild = _pages.empty() ? nullptr : _pages.at(0);
    _rightBoundaryChild = _pages.empty() ? nullptr : _pages.at(_pages.size() - 1);
    _doLayoutDirty = false;
}

// Puts the current page at the origin and the others whole view sizes away. With width 320 and
// page 1 current, three pages go to x -320, 0 and 320; vertically, later pages lie below, at
// negative y.
void PageView::updateAllPagesPosition() {
    const auto count = static_cast<int64_t>(_pages.size());
    if (count == 0) {
        _curPageIdx = -1;
        return;
    }
    // If the list has become shorter, the last page becomes the current one.
    if (_curPageIdx >= count) _curPageIdx = count - 1;
    // A layout pass stops a running scroll without a turn.
    _isAutoScrolling = false;
    for (int64_t i = 0; i < count; ++i) {
        const float step = static_cast<float>(i - _curPageIdx);
        const Vec2 position = _direction == Direction::HORIZONTAL ? Vec2(step * _contentSize.width, 0)
                                                                  : Vec2(0, -step * _contentSize.height);
        _pages.at(static_cast<size_t>(i))->setPosition(position);
    }
}

void PageView::updateAllPagesSize() {
    for (Layout* page : _pages) page->setContentSize(_contentSize);
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    // The far edge along the scrolling axis. In vertical mode scrollPages uses _rightBoundary as
    // the view's top and _leftBoundary as its bottom.
    _rightBoundary = _direction == Direction::HORIZONTAL ? _contentSize.width : _contentSize.height;
    _doLayoutDirty = true;
}

void PageView::onEnter() {
    if (scriptHandledKeepingFlag(kNodeOnEnter)) return;
    Layout::onEnter();
    // The settling scroll advances only through update, so it needs this.
    scheduleUpdate();
}

// ---- moving

void PageView::movePages(const Vec2& offset) {
    for (Layout* page : _pages) page->setPosition(page->getPosition() + offset);
}

// Moves all pages by the offset, but stops the strip where its first or last page meets the view's
// edge; false means it stopped there or could not move. The edge checked follows
// _touchMoveDirection.
bool PageView::scrollPages(const Vec2& offset) {
    if (_pages.empty() || !_leftBoundaryChild || !_rightBoundaryChild) return false;
    switch (_touchMoveDirection) {
        case TouchDirection::LEFT: {
            const float edge = _rightBoundaryChild->getRightBoundary();
            // With the view's right edge at 320, the last page's at 340 and an offset of -50, the
            // strip would end at 290, so it moves by only -20.
            if (edge + offset.x <= _rightBoundary) {
                movePages(Vec2(_rightBoundary - edge, 0));
                return false;
            }
            break;
        }
        case TouchDirection::RIGHT: {
            const float edge = _leftBoundaryChild->getLeftBoundary();
            if (edge + offset.x >= _leftBoundary) {
                movePages(Vec2(_leftBoundary - edge, 0));
                return false;
            }
            break;
        }
        case TouchDirection::UP: {
            const float edge = _rightBoundaryChild->getBottomBoundary();
            if (edge + offset.y >= _leftBoundary) {
                movePages(Vec2(0, _leftBoundary - edge));
                return false;
            }
            break;
        }
        case TouchDirection::DOWN: {
            const float edge = _leftBoundaryChild->getTopBoundary();
            if (edge + offset.y <= _rightBoundary) {
                movePages(Vec2(0, _rightBoundary - edge));
                return false;
            }
            break;
        }
    }
    movePages(offset);
    return true;
}

// Makes the page current at once and starts the scroll that brings it to the origin. An index out
// of range changes nothing.
void PageView::scrollToPage(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(_pages.size())) return;
    _curPageIdx = index;
    const Vec2& position = _pages.at(static_cast<size_t>(index))->getPosition();
    if (_direction == Direction::HORIZONTAL) {
        // The signed way still to go: a page at x 320 needs -320. Directions 0 and 2 go toward
        // negative coordinates, 1 and 3 toward positive ones.
        _autoScrollDistance = -position.x;
        _autoScrollDirection = position.x < 0 ? 1 : 0;
    } else {
        _autoScrollDistance = -position.y;
        _autoScrollDirection = position.y < 0 ? 3 : 2;
    }
    // The speed grows with the distance to keep the duration fixed: 320 in 0.2 seconds is 1600 per
    // second.
    _autoScrollSpeed = std::fabs(_autoScrollDistance) / kAutoScrollDuration;
    _isAutoScrolling = true;
}

void PageView::update(float delta) {
    if (_isAutoScrolling) autoScroll(delta);
}

void PageView::autoScroll(float delta) {
    const float step = _autoScrollSpeed * delta;
    float move = 0;
    if (_autoScrollDirection == 0 || _autoScrollDirection == 2) {
        // When the next step would reach or pass the target, the rest is moved exactly, so the
        // page does not overshoot. With 10 left and a step of 25.6, the move is 10. A distance of
        // zero also ends here, on the first update.
        if (_autoScrollDistance + step >= 0) {
            move = _autoScrollDistance;
            _autoScrollDistance = 0;
            _isAutoScrolling = false;
        } else {
            move = -step;
            _autoScrollDistance += step;
        }
    } else {
        if (_autoScrollDistance - step <= 0) {
            move = _autoScrollDistance;
            _autoScrollDistance = 0;
            _isAutoScrolling = false;
        } else {
            move = step;
            _autoScrollDistance -= step;
        }
    }
    scrollPages(_direction == Direction::HORIZONTAL ? Vec2(move, 0) : Vec2(0, move));
    // Runs after the pages have moved and the flag is cleared, so a listener can start another
    // scroll from inside the event.
    if (!_isAutoScrolling) pageTurningEvent();
}

void PageView::pageTurningEvent() {
    // A listener may drop the last reference to the view; this one keeps it alive until all
    // callbacks have run.
    retain();
    if (_pageViewEventListener && _pageViewEventSelector) {
        (_pageViewEventListener->*_pageViewEventSelector)(this, static_cast<int>(EventType::TURNING));
    }
    if (_pageViewCallback) {
        // Called through a copy, so a callback that replaces itself on the view does not destroy
        // the function being run.
        const PageViewCallback callback = _pageViewCallback;
        callback(this, EventType::TURNING);
    }
    if (_eventCallback) {
        const EventCallback callback = _eventCallback;
        callback(this, static_cast<int>(EventType::TURNING));
    }
    release();
}

// ---- touches

void PageView::handleMoveLogic(Touch* touch) {
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    Vec2 offset;
    if (_direction == Direction::HORIZONTAL) {
        // A move with no change along the axis keeps the previous direction.
        if (delta.x < 0) {
            _touchMoveDirection = TouchDirection::LEFT;
        } else if (delta.x > 0) {
            _touchMoveDirection = TouchDirection::RIGHT;
        }
        offset = Vec2(delta.x, 0);
    } else {
        if (delta.y > 0) {
            _touchMoveDirection = TouchDirection::UP;
        } else if (delta.y < 0) {
            _touchMoveDirection = TouchDirection::DOWN;
        }
        offset = Vec2(0, delta.y);
    }
    scrollPages(offset);
}

// Turns the page if the current one was dragged at least the threshold, else settles back. With
// width 320 and the default threshold of 160, a page at x -170 turns to the next and one at -100
// returns.
void PageView::handleReleaseLogic(Touch*) {
    if (_pages.empty() || _curPageIdx < 0 || _curPageIdx >= static_cast<int64_t>(_pages.size())) return;
    Layout* page = _pages.at(static_cast<size_t>(_curPageIdx));
    const bool horizontal = _direction == Direction::HORIZONTAL;
    const float location = horizontal ? page->getPosition().x : page->getPosition().y;
    const float half = (horizontal ? _contentSize.width : _contentSize.height) / 2;
    float threshold = _customScrollThreshold;
    if (!_usingCustomScrollThreshold) {
        threshold = half;
        _customScrollThreshold = half;
    }
    const auto last = static_cast<int64_t>(_pages.size()) - 1;
    const Vec2 back = horizontal ? Vec2(location, 0) : Vec2(0, location);
    // Horizontally a page dragged left (negative) reveals the next one; vertically one dragged up does.
    const bool towardNext = horizontal ? location <= -threshold : location >= threshold;
    const bool towardPrevious = horizontal ? location >= threshold : location <= -threshold;
    if (towardNext) {
        if (_curPageIdx >= last) {
            scrollPages(back);
        } else {
            scrollToPage(_curPageIdx + 1);
        }
    } else if (towardPrevious) {
        if (_curPageIdx <= 0) {
            scrollPages(back);
        } else {
            scrollToPage(_curPageIdx - 1);
        }
    } else {
        // Settling back is a scroll too, so it also ends with a turning event.
        scrollToPage(_curPageIdx);
    }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    // A child's drag that ended in a cancel never reached the view: its hold on the touch ends here.
    _isInterceptTouch = false;
    return Layout::onTouchBegan(touch, event);
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // While a child holds the touch, interceptTouchEvent moves the pages; moving them here as well
    // would count the drag twice.
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

// Takes over touches that began on a child widget. With touch disabled on the view, they are left
// to Layout.
void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            _touchBeganPosition = location;
            _isInterceptTouch = true;
            break;
        case TouchEventType::MOVED: {
            const Vec2& began = sender->getTouchBeganPosition();
            const float offset = _direction == Direction::HORIZONTAL ? std::fabs(began.x - location.x)
                                                                     : std::fabs(began.y - location.y);
            _touchMovePosition = location;
            // Small movements stay with the child, so it can still be tapped. Past the limit it
            // loses its highlight and the pages follow. handleMoveLogic uses only the latest step,
            // so they do not jump by the distance skipped.
            if (offset > _childFocusCancelOffset) {
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = location;
            handleReleaseLogic(touch);
            // A swallowed touch does not reach the view's own end handler, so the hold is released
            // here. Otherwise it stays set, and onTouchEnded or onTouchCancelled skips a second
            // release and clears it.
            if (sender->isSwallowTouches()) _isInterceptTouch = false;
            break;
    }
}

// ---- cloning

Widget* PageView::createCloneInstance() {
    return PageView::create();
}

// The copy notifies the same listener and callbacks as the model. The current page and any running
// scroll are not copied here.
void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(model);
    _pageViewCallback = model->_pageViewCallback;
    _eventCallback = model->_eventCallback;
    _pageViewEventListener = model->_pageViewEventListener;
    _pageViewEventSelector = model->_pageViewEventSelector;
    _usingCustomScrollThreshold = model->_usingCustomScrollThreshold;
    _customScrollThreshold = model->_customScrollThreshold;
    _direction = model->_direction;
}

// Clones only the pages, through addPage, so each becomes both a child and an entry in the page
// list. A clone that is not a Layout is left out.
void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    const Vector<Layout*> pages = model->getPages();
    for (Layout* page : pages) {
        if (auto* copy = dynamic_cast<Layout*>(page->clone())) addPage(copy);
    }
}

}  // namespace ui
}  // namespace fern
