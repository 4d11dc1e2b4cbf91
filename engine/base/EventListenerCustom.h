#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace fern {

class EventCustom;

// Waits for custom events of one name; the name is its listener id.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    std::function<void(EventCustom*)> onCustomEvent;

private:
    EventListenerCustom();
    bool init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback);
};

}  // namespace fern
