#pragma once

#include "math/Geometry.h"

namespace fern {

class Node;

namespace ui {

// Layout helpers shared by the widgets.
class Helper {
public:
    // Refreshes every child of the node that carries a layout component.
    static void doLayout(Node* rootNode);
    // Cap insets that fit the texture: an axis too small for them collapses to a one-point band at its
    // middle, or to nothing when the texture has no extent there.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);

private:
    static bool _activeLayout;
};

}  // namespace ui
}  // namespace fern
