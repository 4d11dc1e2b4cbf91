/*
 * Refreshes the layout components one level below a node, and shrinks cap insets that a texture is
 * too small for, each axis on its own.
 */
#include "ui/Helper.h"

#include "scene/Node.h"
#include "ui/LayoutComponent.h"

namespace fern {
namespace ui {

bool Helper::_activeLayout = true;

void Helper::doLayout(Node* rootNode) {
    if (!_activeLayout) return;
    for (Node* child : rootNode->getChildren()) {
        auto* component =
            dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::COMPONENT_NAME));
        if (component && child->getParent()) component->refreshLayout();
    }
}

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x;
    float y = capInsets.origin.y;
    float width = capInsets.size.width;
    float height = capInsets.size.height;
    // An inset 40 wide on a texture 30 wide becomes x = 15, width 1; one of 30 or less passes
    // through unchanged, its x included.
    if (textureSize.width < width) {
        x = textureSize.width / 2;
        width = textureSize.width > 0 ? 1 : 0;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2;
        height = textureSize.height > 0 ? 1 : 0;
    }
    return Rect(x, y, width, height);
}

}  // namespace ui
}  // namespace fern
