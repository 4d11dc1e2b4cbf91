/*
 * Builds and copies the two touch listeners, one taking touches singly and one taking them in
 * groups. Both initialise the base class with their own type and id but pass a null callback, so
 * touches have to be delivered through the public onTouch members instead. Each clone goes through
 * create, so the copy is initialised before the members are copied over.
 */
#include "base/EventListenerTouch.h"

#include <new>

namespace fern {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__fn_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__fn_touch_all_at_once";

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

bool EventListenerTouchOneByOne::init() {
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createWith(new (std::nothrow) EventListenerTouchOneByOne(), &EventListenerTouchOneByOne::init);
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // Without onTouchBegan nothing could ever be claimed.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // The pointers are copied as they stand, without a retain, so the copy starts out with the
    // touches the original has claimed.
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createWith(new (std::nothrow) EventListenerTouchAllAtOnce(), &EventListenerTouchAllAtOnce::init);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // Any one of the four is enough, since no answer to a began callback decides who sees the
    // later phases.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace fern
