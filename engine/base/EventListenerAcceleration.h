#pragma once

#include <functional>
#include <string>

#include "base/Acceleration.h"
#include "base/EventListener.h"

namespace fern {

// The callback is required: it is called for every sample without a check.
class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;

private:
    EventListenerAcceleration();
    bool init(const std::function<void(Acceleration*, Event*)>& callback);
};

}  // namespace fern
