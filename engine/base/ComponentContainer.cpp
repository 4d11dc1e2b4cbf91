/*
 * Stores a node's components by name and passes the node's update, enter and exit on to them.
 * Adding retains the component and sets its owner before onAdd runs. Removal goes the other way:
 * onRemove still sees the owner, then the owner is cleared, and the release comes last because it
 * may destroy the component.
 */
#include "base/ComponentContainer.h"

#include "base/Component.h"
#include "base/LayersAbove.h"

namespace fern {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) {
    _components.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    // The key is the component's name at this moment; a later setName does not move the entry.
    if (!_components.emplace(component->getName(), component).second) return false;
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _components.find(name);
    if (it == _components.end()) return false;
    Component* component = it->second;
    // Erased before the hook runs, so onRemove already finds the name free. When called with the
    // component's own name, the string may die with the release below and is not read after it.
    _components.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    return remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_components.empty()) return;
    for (auto& entry : _components) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _components.clear();
    layersAbove().unscheduleUpdate(_owner);
}

void ComponentContainer::visit(float delta) {
    if (_components.empty()) return;
    Ref* owner = layersAbove().asRef(_owner);
    // An update may drop the last outside reference to the node, which owns this container; the
    // retain keeps the map alive until the loop ends.
    owner->retain();
    for (auto& entry : _components) entry.second->update(delta);
    owner->release();
}

void ComponentContainer::onEnter() {
    for (auto& entry : _components) entry.second->onEnter();
}

void ComponentContainer::onExit() {
    for (auto& entry : _components) entry.second->onExit();
}

}  // namespace fern
