#pragma once

#include <string>

namespace fern {

// Only the id under which focus events are dispatched; no listener kind receives them yet.
class EventListenerFocus {
public:
    static const std::string LISTENER_ID;
};

}  // namespace fern
