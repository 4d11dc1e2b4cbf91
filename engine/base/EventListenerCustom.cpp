/*
 * Adapts a callback taking custom events to the base listener's generic one. The event name passed
 * to create becomes the listener id, which clone reuses.
 */
#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"

namespace fern {

EventListenerCustom::EventListenerCustom() = default;

bool EventListenerCustom::init(const ListenerID& listenerId,
                               const std::function<void(EventCustom*)>& callback) {
    onCustomEvent = callback;
    // Captures the listener, not the callback, so reassigning or clearing onCustomEvent later
    // takes effect at the next event.
    auto forward = [this](Event* event) {
        if (onCustomEvent) onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, forward);
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return createWith(new (std::nothrow) EventListenerCustom(),
                      [&](EventListenerCustom* listener) { return listener->init(eventName, callback); });
}

bool EventListenerCustom::checkAvailable() {
    // An empty callback passes creation but is refused here.
    return EventListener::checkAvailable() && onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone() {
    return create(getListenerID(), onCustomEvent);
}

}  // namespace fern
