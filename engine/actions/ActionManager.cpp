/*
 * Steps the running actions of many targets from one hash table keyed by the target pointer, each
 * entry holding that target's array of actions. Adding an action creates the entry on demand, and
 * the entry goes once its last action is removed. Since a step may call back into the removals,
 * update records the entry and the action it is working on; removals keep those two alive, set a
 * salvaged flag and leave the last release or delete to update.
 */
#include "actions/ActionManager.h"

#include <uthash.h>

#include "actions/Action.h"
#include "base/FNArray.h"
#include "scene/Node.h"

namespace fern {

struct ActionElement {
    fnArray* actions = nullptr;
    Node* target = nullptr;
    // Position of update's inner loop, kept here so that removals can correct it. It has no
    // meaning between updates, as each walk starts again at 0.
    int actionIndex = 0;
    Action* currentAction = nullptr;
    // Set once a removal has taken an extra reference on currentAction; update gives that one
    // reference back.
    bool currentActionSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {
constexpr int64_t kActionCapacity = 4;

Action* actionAt(const ActionElement* element, int64_t index) {
    return static_cast<Action*>(element->actions->objects[index]);
}
}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// Ends because each pass deletes the head entry. The entry being stepped is only marked, not
// deleted, so a call from inside update could find the same head forever.
void ActionManager::removeAllActions() {
    // The head again each time: a target released here may take other targets' elements with it.
    while (_targets) removeAllActionsFromTarget(_targets->target);
}

// Runs before each append, since the other methods read the array without a null check. With a
// capacity of 4, the fifth action finds count equal to capacity and makes the array grow.
void ActionManager::ensureActionCapacity(ActionElement* element) {
    if (!element->actions) {
        element->actions = fnArrayNew(kActionCapacity);
    } else if (element->actions->count == element->actions->capacity) {
        fnArrayDoubleCapacity(element->actions);
    }
}

void ActionManager::deleteHashElement(ActionElement* element) {
    // Out of the table first, so a destructor run by the releases below cannot find a half-freed element.
    HASH_DEL(_targets, element);
    fnArrayFree(element->actions);
    element->target->release();
    delete element;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) {
        element = new ActionElement;
        element->paused = paused;
        element->target = target;
        target->retain();
        HASH_ADD_PTR(_targets, target, element);
    }
    ensureActionCapacity(element);
    // Appended before it starts, so a lookup made during the start already finds it. An action
    // added to the target being stepped is reached in the same pass, because the loop reads count
    // again each time.
    fnArrayAppendObject(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(long index, ActionElement* element) {
    Action* action = actionAt(element, index);
    // The action being stepped stays alive until its step returns.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    fnArrayRemoveObjectAtIndex(element->actions, index, false);
    // Keeps the walk from skipping an action. With A, B, C and B at index 1 removing itself, the
    // index drops to 0, the loop raises it to 1, and that is now C. Removing C instead leaves the
    // index alone.
    if (element->actionIndex >= index) --element->actionIndex;
    const bool emptied = element->actions->count == 0;
    // Gives up the array's reference last, after the index and the emptied state are settled,
    // because it may run the action's destructor.
    action->release();

    if (emptied) {
        if (element == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getStartTarget();
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) return;
    int64_t index = fnArrayGetIndexOfObject(element->actions, action);
    if (index != -1) removeActionAtIndex(static_cast<long>(index), element);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) return;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        Action* action = actionAt(element, i);
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(static_cast<long>(i), element);
            // Stops at the first match; the entry may have been deleted by the removal and must
            // not be read again.
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) return nullptr;
    for (int64_t i = 0; i < element->actions->count; ++i) {
        Action* action = actionAt(element, i);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (!element) return;
    // One extra reference is enough, however many removals happen within a step, as update
    // releases it once.
    if (element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    fnArrayRemoveAllObjects(element->actions);
    if (element == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

// Update tests the flag before it walks a target's actions, so an action pausing its own target
// still lets the later ones run this frame. A target without actions has no entry, and the call
// leaves no trace.
void ActionManager::pauseTarget(Node* target) {
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (element) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    ActionElement* element = nullptr;
    HASH_FIND_PTR(_targets, &target, element);
    if (element) element->paused = false;
}

void ActionManager::update(float dt) {
    for (ActionElement* element = _targets; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused) {
            // The array and the index may change under each step.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count;
                 ++element->actionIndex) {
                Action* action = actionAt(element, element->actionIndex);
                if (!action) continue;
                element->currentAction = action;
                element->currentActionSalvaged = false;
                action->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its step: drop the reference that kept it alive.
                    action->release();
                } else if (action->isDone()) {
                    action->stop();
                    // Cleared before the removal below, which would otherwise take the extra
                    // reference for an action whose step is over, and nothing would release it.
                    element->currentAction = nullptr;
                    // Its stop may already have removed it.
                    if (element->currentActionSalvaged) {
                        action->release();
                    } else {
                        removeAction(action);
                    }
                }
                element->currentAction = nullptr;
            }
        }
        // Read after the steps, which may add or remove other entries, and before the delete,
        // which frees this one.
        auto* following = static_cast<ActionElement*>(element->hh.next);
        // The count is checked too, because a step may empty the target and then add a new action,
        // in which case the entry must stay.
        if (_currentTargetSalvaged && element->actions->count == 0) deleteHashElement(element);
        element = following;
    }
    _currentTarget = nullptr;
}

}  // namespace fern
