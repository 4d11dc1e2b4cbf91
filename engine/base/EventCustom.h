#pragma once

#include <string>

#include "base/Event.h"

namespace fern {

// An event known by its name; listeners for that name receive it.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);

    const std::string& getEventName() const { return _eventName; }
    // Not owned.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace fern
