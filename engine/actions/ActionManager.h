#pragma once

#include "base/Ref.h"

namespace fern {

class Action;
class Node;
struct ActionElement;

// Holds the running actions of every target and steps them once per frame. An action may remove itself,
// or every action of its target, while it is being stepped. A target stays retained while it has actions.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target. paused applies only when the target has no actions yet.
    void addAction(Action* action, Node* target, bool paused);
    // None of the removals stops the action.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // Every target's actions; not while the manager steps them.
    void removeAllActions();
    // The first action of the target with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    void removeActionAtIndex(long index, ActionElement* element);
    void ensureActionCapacity(ActionElement* element);
    void deleteHashElement(ActionElement* element);

    ActionElement* _targets = nullptr;
    ActionElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

}  // namespace fern
