/*
 * Builds touch events with list room reserved for MAX_TOUCHES pointers up front.
 */
#include "base/EventTouch.h"

namespace fern {

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

}  // namespace fern
