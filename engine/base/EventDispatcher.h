#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace fern {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Routes every event to its registered listeners: fixed priorities below zero first, then scene-graph
// listeners front-most first, then the positive fixed priorities. Callbacks may add and remove
// listeners, dispatch further events and destroy nodes; changes made meanwhile take effect when the
// outermost dispatch ends.
class EventDispatcher : public Ref {
public:
    static const std::string EVENT_COME_TO_FOREGROUND;
    static const std::string EVENT_COME_TO_BACKGROUND;
    static const std::string EVENT_RENDERER_RECREATED;

    EventDispatcher();
    ~EventDispatcher() override;

    // Ordered by the node's place in the drawing order of the running scene.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities come first; 0 is reserved for scene-graph listeners.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers with fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    // Keeps the listeners of the internal ids.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // The node's scene-graph order may have changed.
    void setDirtyForNode(Node* node);

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }

    void dispatchEvent(Event* event);

protected:
    enum class DirtyFlag : int {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // The listeners of one id: fixed priorities (sorted, negatives counted) and scene-graph ones.
    class EventListenerVector {
    public:
        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { _sceneGraphListeners.reset(); }
        void clearFixedListeners() { _fixedListeners.reset(); }
        void clear();

        std::vector<EventListener*>* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        std::vector<EventListener*>* getSceneGraphPriorityListeners() const {
            return _sceneGraphListeners.get();
        }
        size_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(size_t index) { _gt0Index = index; }

    private:
        std::unique_ptr<std::vector<EventListener*>> _fixedListeners;
        std::unique_ptr<std::vector<EventListener*>> _sceneGraphListeners;
        size_t _gt0Index = 0;
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    // The target's own listeners, those still waiting to be added included; not its children's.
    void setPausedForTarget(Node* target, bool paused);

    void dispatchTouchEvent(EventTouch* event);
    // Fixed priorities below 0, then the scene-graph phase, then the other fixed priorities; the walk
    // ends where a listener stops the event.
    template <class OnEvent, class SceneGraphPhase>
    void dispatchByPriority(EventListenerVector* listeners, const OnEvent& onEvent,
                            const SceneGraphPhase& sceneGraphPhase);
    template <class OnEvent>
    void dispatchEventToListeners(EventListenerVector* listeners, const OnEvent& onEvent);
    template <class OnEvent>
    void dispatchTouchEventToListeners(EventListenerVector* listeners, const OnEvent& onEvent);

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    void updateDirtyFlagForSceneGraph();
    void updateListeners(Event* event);
    void cleanToRemovedListeners();

    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;

private:
    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, DirtyFlag> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

}  // namespace fern
