#pragma once

#include <string>

namespace fern {

// Something a tween drives: it receives each new value with the key naming what the value is for.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

}  // namespace fern
