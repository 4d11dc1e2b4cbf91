#pragma once

#include <string>

#include "ui/Widget.h"

namespace fern {
namespace ui {

// The container widget. So far it carries its clipping switch, which the hit test of every widget inside
// honours: a clipping layout's rectangle bounds where its widgets can be touched.
class Layout : public Widget {
public:
    static Layout* create();

    std::string getDescription() const override;
    // A layout starts without a size of its own, anchored at its origin, and keeps the size it is given.
    bool init() override;

    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }

protected:
    Layout() = default;

    bool _clippingEnabled = false;
};

}  // namespace ui
}  // namespace fern
