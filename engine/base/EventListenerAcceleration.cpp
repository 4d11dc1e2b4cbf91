/*
 * Adapts a typed acceleration callback to the generic event callback kept by the base listener.
 * Creation runs init, which installs a forwarder that casts the event and passes on its sample.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/EventAcceleration.h"

namespace fern {

const std::string EventListenerAcceleration::LISTENER_ID = "__fn_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    auto forward = [this](Event* event) {
        // The cast is unchecked, so only acceleration events may be dispatched under this id.
        auto* accEvent = static_cast<EventAcceleration*>(event);
        onAccelerationEvent(&accEvent->_acc, event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, forward)) return false;
    onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    return createWith(new (std::nothrow) EventListenerAcceleration(),
                      [&](EventListenerAcceleration* listener) { return listener->init(callback); });
}

bool EventListenerAcceleration::checkAvailable() {
    return true;
}

// Going through create gives the copy a forwarder bound to itself.
EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

}  // namespace fern
