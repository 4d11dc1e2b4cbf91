#pragma once

#include <string>
#include <unordered_map>

namespace fern {

class Component;
class Node;

// The components of one node, by name. Owned by the node; each stored component is retained once.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, with nothing changed, when a component of the same name is already present.
    bool add(Component* component);
    bool remove(const std::string& name);
    // Removes whichever component holds this component's name.
    bool remove(Component* component);
    // Also stops the owner's per-frame update, which adding the first component started.
    void removeAll();
    bool isEmpty() const { return _components.empty(); }

    void visit(float delta);
    void onEnter();
    void onExit();

private:
    std::unordered_map<std::string, Component*> _components;
    Node* _owner;  // not retained
};

}  // namespace fern
