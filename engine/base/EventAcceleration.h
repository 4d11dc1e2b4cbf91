#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace fern {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);

private:
    Acceleration _acc;
    friend class EventListenerAcceleration;
};

}  // namespace fern
