#include "ui/Layout.h"

#include <new>

namespace fern {
namespace ui {

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (!layout) return nullptr;
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

std::string Layout::getDescription() const {
    return "Layout";
}

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::setClippingEnabled(bool enabled) {
    _clippingEnabled = enabled;
}

}  // namespace ui
}  // namespace fern
