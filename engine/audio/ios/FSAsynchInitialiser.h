#pragma once

#include "base/Ref.h"

namespace fern {

// The background operation that creates the shared audio manager.
class FSAsynchInitialiser : public Ref {
public:
    void main();
};

}  // namespace fern
