#pragma once

#include "base/Vector.h"
#include "math/Geometry.h"

namespace fern {

class Node;

namespace ui {

class LayoutManager;

// What a layout manager needs of the container it arranges.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    // A manager for one layout pass, autoreleased.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    // The container's children.
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

}  // namespace ui
}  // namespace fern
