#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Types.h"
#include "scene/Node.h"

namespace fern {

// Called with the activated item.
using MenuCallback = std::function<void(Ref*)>;

// A child of a menu that the menu selects while a finger rests on it and activates when the finger lifts.
class MenuItem : public Node {
public:
    std::string getDescription() const override;

    // Calls the callback, when the item is enabled and has one, with the item as the sender.
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

protected:
    MenuItem() = default;

    bool _selected = false;
    // Set when an item is initialised.
    bool _enabled = false;
    MenuCallback _callback;
};

// An item that shows another node, zooms it to 1.2 times its scale while pressed and greys it while
// disabled (the node follows the item's colour).
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback);

    bool initWithLabel(Node* label, const MenuCallback& callback);
    // The new node is added before the old one goes.
    void setLabel(Node* label);

    // Snaps back to the scale from before the zoom, then calls back.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

    Color3B _colorBackup;
    float _originalScale = 0;
    Color3B _disabledColor;
    Node* _label = nullptr;  // a child
};

// Tags the zoom actions of a label item.
constexpr int32_t kZoomActionTag = static_cast<int32_t>(0xC0C05002u);

}  // namespace fern
