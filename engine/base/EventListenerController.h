#pragma once

#include <string>

namespace fern {

// Only the id under which game-controller events are dispatched; no listener kind receives them yet.
class EventListenerController {
public:
    static const std::string LISTENER_ID;
};

}  // namespace fern
