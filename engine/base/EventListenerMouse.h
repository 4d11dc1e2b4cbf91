#pragma once

#include <string>

namespace fern {

// Only the id under which mouse events are dispatched; no listener kind receives them yet.
class EventListenerMouse {
public:
    static const std::string LISTENER_ID;
};

}  // namespace fern
