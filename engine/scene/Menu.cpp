/*
 * Builds a menu from its items and drives them from a single touch at a time. A touch that begins
 * on a usable item moves the menu from WAITING to TRACKING_TOUCH and fixes the camera used for the
 * rest of that touch. Moves then shift the selection between items, and the end of the touch
 * activates whichever item is selected, while a cancel only unselects it. Both return the menu to
 * WAITING, as does leaving the scene in mid-touch.
 */
#include "scene/Menu.h"

#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/FNString.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "scene/Camera.h"
#include "scene/MenuItem.h"

namespace fern {

Menu* Menu::create(MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

// The arguments have no count, so the caller must end them with a null pointer. A null `firstItem`
// gives an empty menu and the arguments are not read.
Menu* Menu::createWithItems(MenuItem* firstItem, va_list args) {
    Vector<MenuItem*> items;
    if (firstItem) {
        items.pushBack(firstItem);
        while (MenuItem* item = va_arg(args, MenuItem*)) items.pushBack(item);
    }
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    return createWith(new (std::nothrow) Menu(), [&](Menu* menu) { return menu->initWithArray(items); });
}

bool Menu::init() {
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;

    const Size size = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    setPosition(size.width / 2, size.height / 2);

    // Three items get z orders 0, 1 and 2, so where they overlap the later one is in front.
    int z = 0;
    for (MenuItem* item : items) addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers are virtual, so a subclass's overrides are the ones called.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const {
    return stringFormat("<Menu | Tag = %d>", _tag);
}

// Children need not be items: getItemForTouch skips the others.
void Menu::addChild(Node* child) {
    Layer::addChild(child);
}

void Menu::addChild(Node* child, int localZOrder) {
    Layer::addChild(child, localZOrder);
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
    Layer::addChild(child, localZOrder, tag);
}

void Menu::addChild(Node* child, int localZOrder, const std::string& name) {
    Layer::addChild(child, localZOrder, name);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The pointer is not retained, so it must not outlive the child's place in the menu.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onEnter() {
    if (_scriptType == kScriptTypeBound &&
        (ScriptEngineManager::sendNodeEventGuardedKeepingFlag(this, kNodeOnEnter) & 1) != 0) {
        return;
    }
    Layer::onEnter();
}

void Menu::onExit() {
    if (_scriptType == kScriptTypeBound &&
        (ScriptEngineManager::sendNodeEventGuardedKeepingFlag(this, kNodeOnExit) & 1) != 0) {
        return;
    }
    // Left in TRACKING_TOUCH, the menu would refuse each new touch after entering a scene again.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    const Camera* camera = Camera::_visitingCamera;
    // A second finger is refused while the first is tracked.
    if (_state != State::WAITING || !_visible || !_enabled || !camera) return false;
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }

    _selectedItem = getItemForTouch(touch, camera);
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    // Null once the finger is off the items. The menu keeps tracking, so sliding back selects
    // again, while lifting outside activates nothing.
    MenuItem* item = getItemForTouch(touch, _selectedWithCamera);
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = item;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The item's callback may remove the menu, or the item itself.
    retain();
    // A local copy, because removing the item in its callback clears `_selectedItem` while the
    // release below still needs the pointer.
    if (MenuItem* item = _selectedItem) {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    // Reset only after the callback, so a touch that begins while it runs is not claimed.
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    retain();
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 location = touch->getLocation();
    // Counts down without the unsigned index wrapping: three children give 2, 1, 0, and none skips
    // the loop.
    for (size_t i = _children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(_children.at(i));
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The rectangle is in the item's own space, hence the world-to-node transform passed with
        // it.
        const Rect rect(Vec2::ZERO, item->getContentSize());
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr))
            return item;
    }
    return nullptr;
}

}  // namespace fern
