/*
 * Runs an item's callback and gives label items their press and disabled looks. A press records
 * the scale and zooms up, a release zooms back to it, and activation cuts the zoom short before
 * calling back. Disabling swaps the colour for grey and keeps the old one for enabling again.
 */
#include "scene/MenuItem.h"

#include <new>

#include "actions/ActionInterval.h"
#include "base/FNString.h"
#include "base/ScriptSupport.h"

namespace fern {

// ---- MenuItem

std::string MenuItem::getDescription() const {
    return stringFormat("<MenuItem | tag = %d>", _tag);
}

void MenuItem::activate() {
    if (!_enabled) return;
    if (_callback) _callback(this);
    // The item is used again after its callback, so it must still be alive; Menu::onTouchEnded
    // retains it for this.
    if (_scriptType != 0) {
        BasicScriptData data{this, nullptr};
        ScriptEngineManager::sendEvent(kMenuClickedEvent, &data);
    }
}

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return createWith(new (std::nothrow) MenuItemLabel(),
                      [&](MenuItemLabel* item) { return item->initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _selected = false;
    _enabled = true;
    _originalScale = 1;
    _colorBackup = Color3B::WHITE;
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// A null label only removes the old one; the content size, which Menu tests touches against, stays
// as it was.
void MenuItemLabel::setLabel(Node* label) {
    if (label) {
        label->setAnchorPoint(Vec2::ZERO);
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    if (Action* zoom = getActionByTag(kZoomActionTag)) {
        // Still zooming back: the scale from before the first zoom holds.
        stopAction(zoom);
    } else {
        _originalScale = getScale();
    }
    // From scale 1 the target is 1.2. Pressed again at 1.1 on the way back, it is still 1.2, not
    // 1.32.
    Action* zoom = ScaleTo::create(0.1f, _originalScale * 1.2f);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(0.1f, _originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change touches the colours: disabling twice would otherwise save the grey as the
    // colour to restore.
    if (_enabled != enabled) {
        if (enabled) {
            setColor(_colorBackup);
        } else {
            _colorBackup = getColor();
            setColor(_disabledColor);
        }
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace fern
