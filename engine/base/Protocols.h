#pragma once

#include "base/Types.h"

namespace fern {

// The interface of nodes that blend what they draw with what lies behind.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace fern
