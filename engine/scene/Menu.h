#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "base/Vector.h"
#include "scene/Layer.h"

namespace fern {

class Camera;
class MenuItem;

// A window-sized layer of menu items. It claims a touch that lands on an enabled, visible item, shows that
// item selected while the finger stays on it and activates it when the finger lifts there. A touch that
// lands on no item falls through to the listeners behind.
class Menu : public Layer {
public:
    enum class State : int32_t {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    // The items up to the first null.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithItems(MenuItem* firstItem, va_list args);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // Removing the selected item leaves none selected.
    void removeChild(Node* child, bool cleanup = true) override;
    void onEnter() override;
    // A touch being tracked is dropped: its item is unselected.
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A disabled menu claims no touch.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The front-most enabled, visible item under the touch as `camera` sees it, or null.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    bool initWithArray(const Vector<MenuItem*>& items);

protected:
    Menu() = default;

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;            // not retained
    const Camera* _selectedWithCamera = nullptr;  // the camera through which the tracked touch was claimed
};

}  // namespace fern
