#pragma once

#include "base/Ref.h"

namespace fern {

// The scene-graph node. So far only a reference-counted target for actions and timers.
class Node : public Ref {
public:
    Node() = default;
};

}  // namespace fern
