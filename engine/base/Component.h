#pragma once

#include <string>

#include "base/Ref.h"

namespace fern {

class Node;

// A named piece of behaviour attached to a node. Its hooks are told when it is added and removed, when the
// node enters and leaves the running scene, and every frame while the node updates.
class Component : public Ref {
public:
    // Action codes of the events a component reports to a bound script engine.
    enum ScriptAction { kEnter = 0, kExit = 1, kAdd = 2, kRemove = 3, kUpdate = 4 };

    Component();
    ~Component() override;

    virtual bool init();
    virtual void setEnabled(bool enabled);
    virtual void setName(const std::string& name);
    virtual void setOwner(Node* owner);
    virtual void update(float delta);
    virtual bool serialize(void* data);
    virtual void onEnter();
    virtual void onExit();
    virtual void onAdd();
    virtual void onRemove();

    bool isEnabled() const { return _enabled; }
    const std::string& getName() const { return _name; }
    Node* getOwner() const { return _owner; }

    void sendComponentEventToScript(int actionCode);

protected:
    Node* _owner = nullptr;  // not retained
    std::string _name;
    bool _enabled = true;
    int _scriptType;

private:
    void reportToScript(int actionCode);
};

}  // namespace fern
