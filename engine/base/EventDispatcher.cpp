#include "base/EventDispatcher.h"

#include <algorithm>

#include "base/Event.h"
#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerController.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/LayersAbove.h"

namespace fern {

namespace {

constexpr size_t kListenerListCapacity = 100;
constexpr size_t kQueueCapacity = 50;

// Touch events never use it: they go to the two touch ids.
const EventListener::ListenerID& getListenerID(Event* event) {
    static const EventListener::ListenerID none;
    switch (event->getType()) {
        case Event::Type::KEYBOARD:
            return EventListenerKeyboard::LISTENER_ID;
        case Event::Type::ACCELERATION:
            return EventListenerAcceleration::LISTENER_ID;
        case Event::Type::MOUSE:
            return EventListenerMouse::LISTENER_ID;
        case Event::Type::FOCUS:
            return EventListenerFocus::LISTENER_ID;
        case Event::Type::GAME_CONTROLLER:
            return EventListenerController::LISTENER_ID;
        case Event::Type::CUSTOM:
            return static_cast<EventCustom*>(event)->getEventName();
        case Event::Type::TOUCH:
            break;
    }
    return none;
}

// Keeps registrations and removals two-phase on every way out of a dispatch.
class DispatchGuard {
public:
    explicit DispatchGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchGuard() { --_depth; }

private:
    int& _depth;
};

bool isDeliverable(const EventListener* listener) {
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

}  // namespace

const std::string EventDispatcher::EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";
const std::string EventDispatcher::EVENT_COME_TO_BACKGROUND = "event_come_to_background";
const std::string EventDispatcher::EVENT_RENDERER_RECREATED = "event_renderer_recreated";

size_t EventDispatcher::EventListenerVector::size() const {
    size_t count = 0;
    if (_fixedListeners) count += _fixedListeners->size();
    if (_sceneGraphListeners) count += _sceneGraphListeners->size();
    return count;
}

bool EventDispatcher::EventListenerVector::empty() const {
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) &&
           (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener) {
    auto& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = std::make_unique<std::vector<EventListener*>>();
        list->reserve(kListenerListCapacity);
    }
    list->push_back(listener);
}

void EventDispatcher::EventListenerVector::clear() {
    clearSceneGraphListeners();
    clearFixedListeners();
}

EventDispatcher::EventDispatcher() {
    _listenerMap.max_load_factor(1.0f);
    _priorityDirtyFlagMap.max_load_factor(1.0f);
    _nodeListenersMap.max_load_factor(1.0f);
    _nodePriorityMap.max_load_factor(1.0f);
    _globalZOrderNodeMap.max_load_factor(1.0f);
    _toAddedListeners.reserve(kQueueCapacity);
    _toRemovedListeners.reserve(kQueueCapacity);
    _internalCustomListenerIDs.insert(EVENT_COME_TO_FOREGROUND);
    _internalCustomListenerIDs.insert(EVENT_COME_TO_BACKGROUND);
    _internalCustomListenerIDs.insert(EVENT_RENDERER_RECREATED);
}

EventDispatcher::~EventDispatcher() {
    // Nothing survives the dispatcher itself.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(
    const EventListener::ListenerID& listenerID) const {
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener->checkAvailable()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    // Stays paused until its node is found running.
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end()) {
        it = _listenerMap.emplace(listenerID, std::make_unique<EventListenerVector>()).first;
    }
    it->second->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, DirtyFlag::SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        if (layersAbove().isRunning(node)) resumeEventListenersForTarget(node);
    } else {
        setDirty(listenerID, DirtyFlag::FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    std::vector<EventListener*>& listeners = _nodeListenersMap[node];
    if (listeners.empty()) listeners.reserve(4);
    listeners.push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) return;
    std::vector<EventListener*>& listeners = it->second;
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end()) listeners.erase(found);
    if (listeners.empty()) _nodeListenersMap.erase(it);
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag) {
    DirtyFlag& current = _priorityDirtyFlagMap[listenerID];
    current = static_cast<DirtyFlag>(static_cast<int>(current) | static_cast<int>(flag));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // An unregistered listener is either not ours or already waiting for the end of a dispatch;
    // queueing it a second time would release it twice.
    if (!listener || !listener->isRegistered()) return;

    bool isFound = false;
    auto removeFrom = [&](std::vector<EventListener*>* listeners) {
        if (!listeners) return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end()) return;
        isFound = true;
        listener->retain();
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            listeners->erase(it);
            listener->release();
        } else {
            _toRemovedListeners.push_back(listener);
        }
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second.get();
        removeFrom(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(it->first, DirtyFlag::SCENE_GRAPH_PRIORITY);
        } else {
            removeFrom(listeners->getFixedPriorityListeners());
            if (isFound) setDirty(it->first, DirtyFlag::FIXED_PRIORITY);
        }

        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }

        if (isFound) {
            listener->release();
            return;
        }
    }

    auto queued = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (queued != _toAddedListeners.end()) {
        _toAddedListeners.erase(queued);
        listener->setRegistered(false);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        const std::vector<EventListener*> listeners = it->second;
        for (EventListener* listener : listeners) removeEventListener(listener);
    }

    for (auto queued = _toAddedListeners.begin(); queued != _toAddedListeners.end();) {
        EventListener* listener = *queued;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            listener->release();
            queued = _toAddedListeners.erase(queued);
        } else {
            ++queued;
        }
    }

    if (recursive) {
        for (Node* child : layersAbove().children(target)) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& id) {
    // The caller's string may belong to a listener released below.
    const EventListener::ListenerID listenerID = id;

    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listenerVector = it->second.get();
        auto removeAll = [this](std::vector<EventListener*>* listeners) {
            if (!listeners) return;
            for (auto entry = listeners->begin(); entry != listeners->end();) {
                EventListener* listener = *entry;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    entry = listeners->erase(entry);
                    listener->release();
                } else {
                    ++entry;
                }
            }
        };
        removeAll(listenerVector->getSceneGraphPriorityListeners());
        removeAll(listenerVector->getFixedPriorityListeners());
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) _listenerMap.erase(it);
    }

    for (auto queued = _toAddedListeners.begin(); queued != _toAddedListeners.end();) {
        EventListener* listener = *queued;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            listener->release();
            queued = _toAddedListeners.erase(queued);
        } else {
            ++queued;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    bool clearMap = true;
    std::vector<EventListener::ListenerID> listenerIDs;
    listenerIDs.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            clearMap = false;
        } else {
            listenerIDs.push_back(entry.first);
        }
    }
    for (const auto& listenerID : listenerIDs) removeEventListenersForListenerID(listenerID);
    if (_inDispatch == 0 && clearMap) _listenerMap.clear();
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused) {
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : it->second) listener->setPaused(paused);
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) listener->setPaused(paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true);
    if (recursive) {
        for (Node* child : layersAbove().children(target)) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false);
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : layersAbove().children(target)) resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListenersMap.count(node)) _dirtyNodes.insert(node);
    for (Node* child : layersAbove().children(node)) setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end()) continue;
        for (EventListener* listener : it->second) {
            setDirty(listener->getListenerID(), DirtyFlag::SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled) return;

    updateDirtyFlagForSceneGraph();
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID& listenerID = getListenerID(event);
    sortEventListeners(listenerID);

    if (EventListenerVector* listeners = getListeners(listenerID)) {
        auto onEvent = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->_onEvent(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }

    updateListeners(event);
}

template <class OnEvent, class SceneGraphPhase>
void EventDispatcher::dispatchByPriority(EventListenerVector* listeners, const OnEvent& onEvent,
                                         const SceneGraphPhase& sceneGraphPhase) {
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();

    size_t i = 0;
    if (fixedListeners) {
        for (; i < listeners->getGt0Index() && i < fixedListeners->size(); ++i) {
            EventListener* listener = (*fixedListeners)[i];
            if (isDeliverable(listener) && onEvent(listener)) return;
        }
    }

    if (sceneGraphPhase(sceneGraphListeners)) return;

    if (fixedListeners) {
        const size_t size = fixedListeners->size();
        for (; i < size && i < fixedListeners->size(); ++i) {
            EventListener* listener = (*fixedListeners)[i];
            if (isDeliverable(listener) && onEvent(listener)) return;
        }
    }
}

template <class OnEvent>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const OnEvent& onEvent) {
    dispatchByPriority(listeners, onEvent, [&](std::vector<EventListener*>* sceneGraphListeners) {
        if (!sceneGraphListeners) return false;
        for (size_t j = 0; j < sceneGraphListeners->size(); ++j) {
            EventListener* listener = (*sceneGraphListeners)[j];
            if (isDeliverable(listener) && onEvent(listener)) return true;
        }
        return false;
    });
}

template <class OnEvent>
void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const OnEvent& onEvent) {
    dispatchByPriority(listeners, onEvent, [&](std::vector<EventListener*>* sceneGraphListeners) {
        if (!layersAbove().runningScene() || !sceneGraphListeners) return false;
        // Pause and removal inside callbacks must not change who is offered in this walk.
        std::vector<EventListener*> candidates;
        candidates.reserve(sceneGraphListeners->size());
        for (EventListener* listener : *sceneGraphListeners) {
            if (isDeliverable(listener)) candidates.push_back(listener);
        }

        // The scene graph knows the cameras and which nodes each sees.
        auto offer = [](EventListener* listener, const void* context) {
            return (*static_cast<const OnEvent*>(context))(listener);
        };
        return layersAbove().offerThroughCameras(candidates, offer, &onEvent);
    });
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    if (!oneByOneListeners && !getListeners(EventListenerTouchAllAtOnce::LISTENER_ID)) return;

    const bool isNeedsMutableSet =
        oneByOneListeners && getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    const std::vector<Touch*>& originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches(originalTouches);
    size_t cursor = 0;

    if (oneByOneListeners) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) return false;
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimed = listener->_claimedTouches;
                const EventTouch::EventCode code = event->getEventCode();
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        if (isClaimed && listener->isRegistered()) claimed.push_back(touch);
                    }
                } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                    isClaimed = true;
                    if (code == EventTouch::EventCode::MOVED) {
                        if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                    } else {
                        if (code == EventTouch::EventCode::ENDED) {
                            if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                        } else if (listener->onTouchCancelled) {
                            listener->onTouchCancelled(touch, event);
                        }
                        if (listener->isRegistered()) {
                            auto found = std::find(claimed.begin(), claimed.end(), touch);
                            if (found != claimed.end()) claimed.erase(found);
                        }
                    }
                }

                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) return;
            if (!isSwallowed) ++cursor;
        }
    }

    // Looked up again: a callback may have dropped an entry that held no listeners any more.
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (allAtOnceListeners && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) return false;
            event->setCurrentTarget(listener->getAssociatedNode());

            EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    callback = &listener->onTouchesBegan;
                    break;
                case EventTouch::EventCode::MOVED:
                    callback = &listener->onTouchesMoved;
                    break;
                case EventTouch::EventCode::ENDED:
                    callback = &listener->onTouchesEnded;
                    break;
                case EventTouch::EventCode::CANCELLED:
                    callback = &listener->onTouchesCancelled;
                    break;
            }
            if (callback && *callback) (*callback)(mutableTouches, event);

            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) return;
    }

    updateListeners(event);
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == DirtyFlag::NONE) return;

    const int dirtyFlag = static_cast<int>(it->second);
    it->second = DirtyFlag::NONE;

    if (dirtyFlag & static_cast<int>(DirtyFlag::FIXED_PRIORITY))
        sortEventListenersOfFixedPriority(listenerID);
    if (dirtyFlag & static_cast<int>(DirtyFlag::SCENE_GRAPH_PRIORITY)) {
        if (Node* rootNode = layersAbove().runningScene()) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // Waits for a scene to give the order.
            _priorityDirtyFlagMap[listenerID] = DirtyFlag::SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners) return;
    std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
    if (!fixedListeners) return;

    std::sort(fixedListeners->begin(), fixedListeners->end(),
              [](const EventListener* a, const EventListener* b) {
                  return a->getFixedPriority() < b->getFixedPriority();
              });

    size_t index = 0;
    for (const EventListener* listener : *fixedListeners) {
        if (listener->getFixedPriority() >= 0) break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode) {
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners) return;
    std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraphListeners) return;

    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    auto rank = [this](const EventListener* listener) {
        auto it = _nodePriorityMap.find(listener->getAssociatedNode());
        return it == _nodePriorityMap.end() ? 0 : it->second;
    };
    // Front-most first.
    std::sort(sceneGraphListeners->begin(), sceneGraphListeners->end(),
              [&rank](const EventListener* a, const EventListener* b) { return rank(a) > rank(b); });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    const LayersAbove& sceneGraph = layersAbove();
    sceneGraph.sortAllChildren(node);
    const auto& children = sceneGraph.children(node);
    const size_t childrenCount = children.size();

    size_t i = 0;
    for (; i < childrenCount; ++i) {
        Node* child = children.at(i);
        if (!child || sceneGraph.localZOrder(child) >= 0) break;
        visitTarget(child, false);
    }

    if (_nodeListenersMap.count(node)) _globalZOrderNodeMap[sceneGraph.globalZOrder(node)].push_back(node);

    for (; i < childrenCount; ++i) {
        Node* child = children.at(i);
        if (child) visitTarget(child, false);
    }

    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) globalZOrders.push_back(entry.first);
        std::sort(globalZOrders.begin(), globalZOrders.end());

        for (float globalZOrder : globalZOrders) {
            for (Node* ordered : _globalZOrderNodeMap[globalZOrder])
                _nodePriorityMap[ordered] = ++_nodePriorityIndex;
        }
        _globalZOrderNodeMap.clear();
    }
}

void EventDispatcher::updateListeners(Event* event) {
    // A nested dispatch leaves the clean-up to the outermost one.
    if (_inDispatch > 1) return;

    auto sweep = [this](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = getListeners(listenerID);
        if (!listeners) return;

        auto eraseUnregistered = [this](std::vector<EventListener*>* list) {
            if (!list) return;
            for (auto it = list->begin(); it != list->end();) {
                EventListener* listener = *it;
                if (listener->isRegistered()) {
                    ++it;
                    continue;
                }
                it = list->erase(it);
                auto queued = std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener);
                if (queued != _toRemovedListeners.end()) _toRemovedListeners.erase(queued);
                listener->release();
            }
        };
        std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
        eraseUnregistered(sceneGraphListeners);
        eraseUnregistered(fixedListeners);
        if (sceneGraphListeners && sceneGraphListeners->empty()) listeners->clearSceneGraphListeners();
        if (fixedListeners && fixedListeners->empty()) listeners->clearFixedListeners();
    };

    if (event->getType() == Event::Type::TOUCH) {
        sweep(EventListenerTouchOneByOne::LISTENER_ID);
        sweep(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        sweep(getListenerID(event));
    }

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        // The queue's references move into the lists.
        for (EventListener* listener : _toAddedListeners) forceAddEventListener(listener);
        _toAddedListeners.clear();
    }

    if (!_toRemovedListeners.empty()) cleanToRemovedListeners();
}

void EventDispatcher::cleanToRemovedListeners() {
    for (EventListener* listener : _toRemovedListeners) {
        EventListenerVector* listeners = getListeners(listener->getListenerID());
        if (!listeners) {
            listener->release();
            continue;
        }

        bool isFound = false;
        std::vector<EventListener*>* sceneGraphListeners = listeners->getSceneGraphPriorityListeners();
        std::vector<EventListener*>* fixedListeners = listeners->getFixedPriorityListeners();
        for (std::vector<EventListener*>* list : {sceneGraphListeners, fixedListeners}) {
            if (!list) continue;
            auto it = std::find(list->begin(), list->end(), listener);
            if (it == list->end()) continue;
            isFound = true;
            list->erase(it);
            listener->release();
        }

        if (isFound) {
            if (sceneGraphListeners && sceneGraphListeners->empty()) listeners->clearSceneGraphListeners();
            if (fixedListeners && fixedListeners->empty()) listeners->clearFixedListeners();
        } else {
            listener->release();
        }
    }
    _toRemovedListeners.clear();
}

}  // namespace fern
