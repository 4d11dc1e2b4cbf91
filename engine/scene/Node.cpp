/*
 * Keeps a tree of nodes and walks it to draw. Geometry setters store a value and mark the matrices
 * stale; these are rebuilt on demand, or when a visit comes down with the parent's matrix and
 * dirty flags, while colour and opacity are pushed down at once. Entering or leaving a running
 * tree passes from parent to children and resumes or pauses what the scheduler, action manager and
 * event dispatcher hold for the node. A node retains those three services and has them forget it
 * before it lets them go. Siblings are sorted lazily, just before they are drawn.
 */
#include "scene/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "actions/ActionManager.h"
#include "base/Component.h"
#include "base/ComponentContainer.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FNString.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/RenderCommand.h"
#include "scene/Camera.h"
#include "scene/NamePattern.h"
#include "scene/Scene.h"

namespace fern {

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr size_t kInitialChildCapacity = 4;

// setName stores this hash beside the name, and getChildByName compares hashes first, so both must
// use this one function or lookups would miss.
size_t hashName(const std::string& name) {
    return std::hash<std::string>()(name);
}

// A node held by two parents would be released twice and visited from both.
bool canAdopt(const Node* child) {
    if (child && !child->getParent()) return true;
    log("Node::addChild: the child is null or already has a parent; not added");
    return false;
}

static_assert(Node::RENDER_AS_3D == RenderCommand::FLAG_RENDER_AS_3D, "visits pass the command's 3D bit");

// A mesh pass without a program state of its own draws with its target node's.
struct TargetProgramStateReaderInstaller {
    // Runs during static initialisation through the object below, so the reader is in place
    // without a call from elsewhere. The reader dereferences its target, which must not be null.
    TargetProgramStateReaderInstaller() {
        Material::setTargetProgramStateReader([](const Node* target) { return target->getGLProgramState(); });
    }
} s_installTargetProgramStateReader;
}  // namespace

// One counter serves the whole program, so a number handed out later is larger whichever parent
// asks for it.
int Node::s_globalOrderOfArrival = 1;

// Orders by local z first and by arrival on a tie: with (z, arrival) pairs (0, 9), (-1, 12) and
// (0, 5), the result is (-1, 12), (0, 5), (0, 9). attachChild and reorderChild hand out fresh
// arrival numbers, so siblings numbered by them do not tie and the outcome does not hang on the
// sort being stable.
bool nodeComparisonLess(Node* a, Node* b) {
    int za = a->getLocalZOrder();
    int zb = b->getLocalZOrder();
    return za < zb || (za == zb && a->getOrderOfArrival() < b->getOrderOfArrival());
}

// Takes the services of the director current at construction and notes that director's serial.
// Just the three services are retained; the director itself is not. Without a script engine the
// script type is 0.
Node::Node()
    : _director(Director::getInstance()),
      _directorSerial(_director->getSerial()),
      _scheduler(_director->getScheduler()),
      _actionManager(_director->getActionManager()),
      _eventDispatcher(_director->getEventDispatcher()) {
    _actionManager->retain();
    _scheduler->retain();
    _eventDispatcher->retain();
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    _scriptType = engine ? engine->getScriptType() : 0;
}

// Changes the node through a const_cast although it is const, so the node must not be a const
// object. Each setter called here makes the old service drop what it holds for the node, so
// timers, actions and listeners do not come along when the services differ.
void Node::moveToDirector(Director* director) const {
    auto* self = const_cast<Node*>(this);
    self->_director = director;
    self->_directorSerial = director->getSerial();
    self->setScheduler(director->getScheduler());
    self->setActionManager(director->getActionManager());
    self->setEventDispatcher(director->getEventDispatcher());
}

// The services held may be an ended director's, kept alive by this node alone: what they hold for it goes.
Node::~Node() {
    removeUpdateScriptHandler();
    if (_userObject) _userObject->release();
    if (_glProgramState) _glProgramState->release();
    // Children still held elsewhere must not point back at a destroyed parent.
    for (Node* child : _children) child->_parent = nullptr;
    // The components go while the container still exists; deleting the container is harmless when
    // none was made.
    removeAllComponents();
    delete _componentContainer;
    // Each service forgets this node before it is released, because that release may be the one
    // that destroys the service.
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _actionManager->release();
    _scheduler->release();
    // Listeners never retain their node, so they must not outlive it.
    _eventDispatcher->removeEventListenersForTarget(this, false);
    _eventDispatcher->release();
}

// ---- z-order

void Node::setLocalZOrder(int localZOrder) {
    // Setting the same z again keeps the arrival number, so the node holds its place among
    // siblings of equal z.
    if (_localZOrder == localZOrder) return;
    followRunningDirector();
    _localZOrder = localZOrder;
    // The parent also gives a new arrival number, so a node moved to z 5 is drawn after the
    // siblings already at 5. Without a parent the value just waits for an addChild that takes no
    // z.
    if (_parent) _parent->reorderChild(this, localZOrder);
    _eventDispatcher->setDirtyForNode(this);
}

// The global z plays no part in sorting siblings, so the parent is not told; just the dispatcher
// has to order its listeners again.
void Node::setGlobalZOrder(float globalZOrder) {
    if (_globalZOrder == globalZOrder) return;
    followRunningDirector();
    _globalZOrder = globalZOrder;
    _eventDispatcher->setDirtyForNode(this);
}

// ---- scale, position, skew, anchor, size, visibility

void Node::setScaleX(float scaleX) {
    // The early return, here and in the setters below, leaves the cached matrices valid, so
    // setting an unchanged value each frame costs no rebuild.
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

// Sets z as well, unlike the two-argument overload, which leaves the z scale as it was.
void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPositionNormalized(const Vec2& position) {
    if (_normalizedPosition.equals(position)) return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // The real position depends on the parent's size, so it is worked out in processParentFlags at
    // the next visit; until then _position keeps its old value.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) return;
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (anchorPoint.equals(_anchorPoint)) return;
    _anchorPoint = anchorPoint;
    // The anchor is kept both as a fraction and in points, and the two must agree: a size of 100
    // by 50 with anchor (0.5, 0.5) gives (50, 25). setContentSize redoes the same product when the
    // size changes.
    _anchorPointInPoints = Vec2(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    if (contentSize.equals(_contentSize)) return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(contentSize.width * _anchorPoint.x, contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // Makes the next visit raise CONTENT_SIZE_DIRTY for the children, which is how those with a
    // normalized position learn that they must be placed again.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // While hidden the visit skips the subtree, so it must be brought up to date when shown again.
    if (_visible) markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// ---- rotation

void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markTransformDirty();
    updateRotationQuat();
}

// The quaternion is kept exactly as given and the angles are derived from it, the reverse of the
// other rotation setters. Any rotational skew is lost, since both z angles come out equal.
void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

void Node::updateRotationQuat() {
    // A rotational skew leaves z out of the quaternion; the transform applies the two parts itself.
    float halfX = _rotationX * kDegreesToRadians / 2;
    float halfY = _rotationY * kDegreesToRadians / 2;
    // Positive degrees turn clockwise while the quaternion turns the other way, hence the minus
    // sign. A rotation of 90 gives a half angle of -45 degrees, so z is about -0.707 and w about
    // 0.707 when x and y are unturned.
    float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * kDegreesToRadians / 2 : 0;
    float cx = std::cos(halfX), sx = std::sin(halfX);
    float cy = std::cos(halfY), sy = std::sin(halfY);
    float cz = std::cos(halfZ), sz = std::sin(halfZ);
    // The product of three single-axis turns, applied in the order x, then y, then z.
    // updateRotation3D undoes exactly this order, so the two must change together.
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::updateRotation3D() {
    float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the sine slightly past 1 or -1, where asin would return NaN and spoil the
    // angle, so it is clamped first.
    float sinY = std::min(1.0f, std::max(-1.0f, 2 * (w * y - z * x)));
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    // Negated to get back to clockwise degrees: z = -0.707 and w = 0.707 give atan2(-1, 0), which
    // is -90, and so a rotation of 90.
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)) * kRadiansToDegrees;
}

// ---- children

void Node::addChild(Node* child) {
    // Checked here as well as in addChildInternal, because the next line already reads the child's
    // fields and would dereference a null child.
    if (!canAdopt(child)) return;
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!canAdopt(child)) return;
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildInternal(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildInternal(child, localZOrder, -1, name, false);
}

// One of tag and name is applied, as setTag says, and the other is left as the child had it. The
// -1 and the empty string passed by the callers are just fillers.
void Node::addChildInternal(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!canAdopt(child)) return;
    if (_children.empty()) _children.reserve(kInitialChildCapacity);
    // Makes the next visit pass TRANSFORM_DIRTY down, so the new child works out its matrix under
    // this parent even if nothing else has moved.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    // Written directly instead of through setLocalZOrder, because the child has no parent yet and
    // attachChild will give it an arrival number anyway.
    child->_localZOrder = localZOrder;
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    attachChild(child);
}

void Node::attachChild(Node* child) {
    // The parent and the arrival number are set before the child enters, so its onEnter callbacks
    // can already look up the tree.
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    if (_running) {
        child->onEnter();
        // A child added after the transition has ended would otherwise miss the notice; one added
        // earlier gets it when this node's own onEnterTransitionDidFinish reaches its children.
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
    // The refresh starts from this node and runs over its children, not just the new one, so the
    // child takes on the tint and opacity shown here.
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

// When several children share a tag, the first in the current list order wins, and sortAllChildren
// can change that order.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    size_t hash = hashName(name);
    for (Node* child : _children) {
        // The hash rules out most names cheaply; the full comparison is still needed because
        // different names can share a hash.
        if (child->_hashOfName == hash && child->_name == name) return child;
    }
    return nullptr;
}

void Node::setName(const std::string& name) {
    _name = name;
    _hashOfName = hashName(name);
}

// Does nothing for a node without a parent. The node may be destroyed before this returns if the
// parent held the last reference, so callers should not touch it afterwards without one of their
// own.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    long index = _children.getIndex(child);
    if (index == -1) return;
    // Detached before it is erased, so the list still holds the child while its exit and cleanup
    // callbacks run.
    detachChild(child, cleanup);
    _children.erase(static_cast<size_t>(index));
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

// The order is fixed: the exit notices come first, then cleanup, and the parent link goes last so
// the callbacks can still reach the parent. With cleanup false the child's actions and timers are
// not removed; onExit pauses them, and they can resume if the child is added again.
void Node::detachChild(Node* child, bool cleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The size is read again on each round because exit callbacks may change the list; the
    // children stay in it until the clear below.
    for (size_t i = 0; i < _children.size(); ++i) detachChild(_children.at(i), cleanup);
    _children.clear();
}

// Moves nothing in the list itself. The order changes at the next sortAllChildren, so many changes
// between two visits cost a single sort.
void Node::reorderChild(Node* child, int localZOrder) {
    _reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    _children.sort(nodeComparisonLess);
    _reorderChildDirty = false;
}

// Walks up to the root and returns it if it is a Scene. A node without a parent gets null before
// any type check, and a tree rooted in something else gets null from the cast.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- lifecycle

bool Node::scriptHandledBefore(int nodeEventCode) {
    // Bit 0 of the script's answer means the event was handled there. The lifecycle method then
    // returns at once, so its callbacks, its children and its own state changes are skipped.
    return _scriptType == kScriptTypeBound &&
           (ScriptEngineManager::sendNodeEventGuarded(this, nodeEventCode) & 1) != 0;
}

void Node::notifyScript(int nodeEventCode) {
    if (_scriptType == kScriptTypeHandlers) ScriptEngineManager::sendNodeEvent(this, nodeEventCode);
}

void Node::onEnter() {
    if (scriptHandledBefore(kNodeOnEnter)) return;
    if (_onEnterCallback) _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
    // Reset on entry, so a child added while the transition is still going waits for the finish
    // notice to come down the tree.
    _transitionFinished = false;
    // The count is read again each time round: a child may add or remove nodes as it enters.
    for (size_t i = 0; i < _children.size(); ++i) _children.at(i)->onEnter();
    // After the children, so the whole subtree is in place before this node's timers and actions run.
    resume();
    // Set after the loop: a child added while the others enter finds _running still false, so
    // attachChild does not enter it and the loop does, once.
    _running = true;
    notifyScript(kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (scriptHandledBefore(kNodeOnEnterTransitionDidFinish)) return;
    if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
    // From here on attachChild sends the finish notice itself to children added while the node is
    // running.
    _transitionFinished = true;
    for (size_t i = 0; i < _children.size(); ++i) _children.at(i)->onEnterTransitionDidFinish();
    notifyScript(kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    if (scriptHandledBefore(kNodeOnExitTransitionDidStart)) return;
    if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
    for (size_t i = 0; i < _children.size(); ++i) _children.at(i)->onExitTransitionDidStart();
    notifyScript(kNodeOnExitTransitionDidStart);
}

void Node::onExit() {
    if (scriptHandledBefore(kNodeOnExit)) return;
    if (_onExitCallback) _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
    // The reverse of onEnter: this node's own timers, actions and listeners stop before its
    // children leave.
    pause();
    _running = false;
    for (size_t i = 0; i < _children.size(); ++i) _children.at(i)->onExit();
    notifyScript(kNodeOnExit);
}

void Node::cleanup() {
    if (scriptHandledBefore(kNodeOnCleanup)) return;
    // The script hears of it before anything is torn down, so its handler still finds the actions
    // and timers in place.
    notifyScript(kNodeOnCleanup);
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < _children.size(); ++i) _children.at(i)->cleanup();
}

// ---- services

void Node::setScheduler(Scheduler* scheduler) {
    // Must come first, since the lines below would make the same scheduler drop this node's
    // timers. The new service must not be null, and the old one forgets the node before it is
    // released. The action manager and the dispatcher are swapped in the same way.
    if (scheduler == _scheduler) return;
    _scheduler->unscheduleAllForTarget(this);
    scheduler->retain();
    _scheduler->release();
    _scheduler = scheduler;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) return;
    _actionManager->removeAllActionsFromTarget(this);
    actionManager->retain();
    _actionManager->release();
    _actionManager = actionManager;
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    _eventDispatcher->removeEventListenersForTarget(this, false);
    dispatcher->retain();
    _eventDispatcher->release();
    _eventDispatcher = dispatcher;
}

// ---- scheduling

void Node::scheduleUpdate() {
    followRunningDirector();
    // The last argument asks for a paused start when the node is not running; onEnter then starts
    // the updates through resume. schedule and runAction do the same.
    _scheduler->scheduleUpdate(this, 0, !_running);
}

void Node::unscheduleUpdate() {
    followRunningDirector();
    _scheduler->unscheduleUpdate(this);
    // The script handler is driven by this update alone, so its registration goes along with it.
    removeUpdateScriptHandler();
}

void Node::removeUpdateScriptHandler() {
    if (!_updateScriptHandler) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        engine->removeScriptHandler(_updateScriptHandler);
    }
    // Zeroed even when the engine is gone, so that neither update nor the destructor uses the
    // number again.
    _updateScriptHandler = 0;
}

void Node::schedule(ScheduleSelector selector) {
    schedule(selector, 0);
}

void Node::schedule(ScheduleSelector selector, float interval) {
    followRunningDirector();
    _scheduler->schedule(selector, this, interval, REPEAT_FOREVER, 0, !_running);
}

void Node::unschedule(ScheduleSelector selector) {
    if (!selector) return;
    followRunningDirector();
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
    followRunningDirector();
    _scheduler->unscheduleAllForTarget(this);
}

void Node::resume() {
    followRunningDirector();
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause() {
    followRunningDirector();
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::update(float delta) {
    if (_updateScriptHandler) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            // The event and its data live on the stack and are valid just for the duration of the
            // call.
            SchedulerScriptData data{_updateScriptHandler, delta};
            ScriptEvent event{kScheduleEvent, &data};
            engine->sendEvent(&event);
        }
    }
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(delta);
}

// ---- actions

Action* Node::runAction(Action* action) {
    followRunningDirector();
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) {
    followRunningDirector();
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    followRunningDirector();
    _actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    followRunningDirector();
    return _actionManager->getActionByTag(tag, this);
}

void Node::stopAllActions() {
    followRunningDirector();
    _actionManager->removeAllActionsFromTarget(this);
}

// ---- components

bool Node::addComponent(Component* component) {
    // Made on first use; the other component methods treat a missing container as an empty one.
    if (!_componentContainer) _componentContainer = new ComponentContainer(this);
    // Components are driven from update, so without this they would not be visited.
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    if (_componentContainer) _componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) const {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

// ---- lookup, description, user object, program state

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const {
    // Reads two marks off the pattern: a leading "//" searches the whole subtree, and a trailing
    // "/.." puts one more level in front. "//abc/.." is 8 characters long, so begin is 2 and end
    // is 5, leaving "abc". The length checks ask for at least one character besides the mark.
    const size_t length = name.length();
    size_t begin = 0;
    size_t end = length;
    bool searchRecursively = false;
    if (length >= 3 && name.compare(0, 2, "//") == 0) {
        searchRecursively = true;
        begin = 2;
    }
    bool searchFromParent = false;
    if (length >= 4 && name.compare(length - 3, 3, "/..") == 0) {
        searchFromParent = true;
        end = length - 3;
    }
    // In "//.." the two marks share a slash, so end is 1 and begin is 2. The comparison keeps that
    // unsigned difference from wrapping to a huge length.
    std::string pattern = end > begin ? name.substr(begin, end - begin) : std::string();
    // "abc" becomes "[[:alnum:]]+/abc": the first segment picks children named purely with letters
    // and digits, and the callback gets the matches among their children.
    if (searchFromParent) pattern.insert(0, "[[:alnum:]]+/");

    if (searchRecursively) {
        doEnumerateRecursive(this, pattern, callback);
    } else {
        doEnumerate(pattern, callback);
    }
}

// Matches one level per call: "hud/score.*" tests "hud" on these children and hands "score.*" to
// each that matches. The text is cut at the first slash before it is compiled, so a slash cannot
// be part of a segment, not even inside brackets. Returns true once the callback has asked to
// stop.
bool Node::doEnumerate(const std::string& name, const std::function<bool(Node*)>& callback) const {
    // A leaf returns before compiling, which spares the work and means a bad pattern is not logged
    // for it.
    if (_children.empty()) return false;
    const size_t slash = name.find('/');
    const bool hasRest = slash != std::string::npos;
    NamePattern segment;
    std::string error;
    if (!segment.compile(hasRest ? name.substr(0, slash) : name, error)) {
        log("Node::enumerateChildren: the pattern \"%s\" is not a valid expression (%s); nothing searched",
            name.c_str(), error.c_str());
        return false;
    }
    const std::string rest = hasRest ? name.substr(slash + 1) : std::string();
    // The count is read again each time round: a callback may add or remove children.
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        const NamePattern::Match match = segment.match(child->_name);
        if (match == NamePattern::Match::OutOfBudget) {
            log("Node::enumerateChildren: the pattern \"%s\" ran out of its budget on a name of %zu bytes; "
                "taken as no match",
                name.c_str(), child->_name.size());
        }
        if (match != NamePattern::Match::Yes) continue;
        // The callback runs just for the last segment; a true from it, at whatever depth, ends the
        // loops on the way back up.
        if (hasRest ? child->doEnumerate(rest, callback) : callback(child)) return true;
    }
    return false;
}

// Tries the pattern below the given node first and then below each child in turn, so "//a/b" finds
// a "b" under an "a" at any depth. Nodes nearer the start are reported before those inside their
// subtrees.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const {
    if (node->doEnumerate(name, callback)) return true;
    for (size_t i = 0; i < node->_children.size(); ++i) {
        if (doEnumerateRecursive(node->_children.at(i), name, callback)) return true;
    }
    return false;
}

std::string Node::getDescription() const {
    return stringFormat("<Node | Tag = %d>", _tag);
}

void Node::setUserObject(Ref* userObject) {
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it in between.
    if (userObject) userObject->retain();
    if (_userObject) _userObject->release();
    _userObject = userObject;
}

void Node::setGLProgramState(GLProgramState* glProgramState) {
    // Needed because the old state is released before the new one is retained; if both were the
    // same object, it could be gone by then.
    if (glProgramState == _glProgramState) return;
    if (_glProgramState) _glProgramState->release();
    _glProgramState = glProgramState;
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

void Node::setGLProgram(GLProgram* glProgram) {
    // Keeps a state that already uses this program, along with any values set on it, instead of
    // replacing it with the shared one.
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram) return;
    if (_glProgramState) _glProgramState->release();
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    // A null program has no shared state: the node is left without one.
    if (_glProgramState) {
        _glProgramState->retain();
        _glProgramState->setNodeBinding(this);
    }
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// ---- transforms

const Mat4& Node::getNodeToParentTransform() const {
    // The cached matrix stands until a setter marks it dirty. Otherwise it is rebuilt so that the
    // anchor point lands on the position, with scale applied before rotation.
    if (!_transformDirty) return _transform;

    float x = _position.x;
    float y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        // The position then names the unscaled node's corner: position (100, 50) with an anchor of
        // (10, 20) points puts the anchor at (110, 70).
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    bool needsSkewMatrix = _skewX != 0 || _skewY != 0;
    bool hasAnchor = _anchorPointInPoints.x != 0 || _anchorPointInPoints.y != 0;
    float anchorX = _anchorPointInPoints.x * _scaleX;
    float anchorY = _anchorPointInPoints.y * _scaleY;
    // With position (100, 50), an anchor of (10, 20) points and scale 2, the scaled anchor is (20,
    // 40) and x, y become (80, 10). The translation below adds the (20, 40) back and the translate
    // takes it off along the turned axes, so the node turns about its anchor. With skew, the
    // anchor is handled after the skew matrix instead.
    if (!needsSkewMatrix && hasAnchor) {
        x -= anchorX;
        y -= anchorY;
    }

    // An unturned node (the common case) starts from the identity, which is what the rotation gives.
    if (_rotationQuat == Quaternion())
        _transform = Mat4::IDENTITY;
    else
        Mat4::createRotation(_rotationQuat, &_transform);

    if (_rotationZ_X != _rotationZ_Y) {
        // Rotational skew: the x and y axes turn by different angles.
        float radiansX = _rotationZ_X * kDegreesToRadians;
        float radiansY = _rotationZ_Y * kDegreesToRadians;
        // The quaternion holds no z turn in this case, so both angles are applied here. With X at
        // 0 and Y at 30 degrees, the x axis becomes (0.866, -0.5) and the y axis stays (0, 1).
        float c1 = std::cos(radiansX), s1 = std::sin(-radiansX);
        float c2 = std::cos(radiansY), s2 = std::sin(-radiansY);
        float* m = _transform.m;
        // Copied first because each new entry needs old values from both rows, and writing m[0]
        // would spoil the sum for m[1].
        float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = c2 * m0 - s1 * m1;
        m[4] = c2 * m4 - s1 * m5;
        m[8] = c2 * m8 - s1 * m9;
        m[1] = s2 * m0 + c1 * m1;
        m[5] = s2 * m4 + c1 * m5;
        m[9] = s2 * m8 + c1 * m9;
    }

    // The translation times the rotation: the rotation's last column and row are those of the identity,
    // so the product is the rotation with the translation in its last column. That column is stored in one
    // piece because the translate reads it back in one, which separate stores would make wait.
    float* m = _transform.m;
    const float column[4] = {x + anchorX, y + anchorY, _positionZ, m[15]};
    std::memcpy(m + 12, column, sizeof column);
    _transform.translate(-anchorX, -anchorY, 0);

    // Scaling the first three columns is the same as multiplying by a scale on the right. The
    // translation column is untouched, which is why the anchor was scaled beforehand.
    if (_scaleX != 1) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    if (needsSkewMatrix) {
        Mat4 skew;
        // The tangents tilt one axis along the other: a skewX of 45 degrees gives m[4] = 1, so the
        // point (0, 10) moves to (10, 10).
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform = _transform * skew;
        if (hasAnchor) {
            // Shifts by minus the anchor along the finished axes, which already include scale and
            // skew, so the unscaled anchor is used. m still points into _transform, since the
            // assignment above replaced its contents in place.
            m[12] += -m[0] * _anchorPointInPoints.x - m[4] * _anchorPointInPoints.y;
            m[13] += -m[1] * _anchorPointInPoints.x - m[5] * _anchorPointInPoints.y;
        }
    }

    // Multiplied on the right, so it acts on the node's own coordinates before scale, rotation and
    // position.
    if (_useAdditionalTransform) _transform = _transform * _additionalTransform;

    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return affineTransformFromMat4(getNodeToParentTransform());
}

// Puts each parent's matrix on the left while climbing and stops short of the ancestor, so the
// result is in the ancestor's space. A null ancestor, or one not above this node, takes it to the
// root, whose own transform is included.
Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 result = getNodeToParentTransform();
    for (Node* p = _parent; p && p != ancestor; p = p->_parent)
        result = p->getNodeToParentTransform() * result;
    return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform result = getNodeToParentAffineTransform();
    for (Node* p = _parent; p && p != ancestor; p = p->_parent) {
        // The affine version takes its arguments in the order they apply, child first, the
        // opposite of the matrix product above.
        result = affineTransformConcat(result, p->getNodeToParentAffineTransform());
    }
    return result;
}

// Replaces the built matrix without changing position, scale or rotation. It lasts until something
// marks the transform dirty, when it is rebuilt from those values.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    // The inverse has a dirty flag of its own, so it is computed just when asked for and is kept
    // until the transform changes.
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return affineTransformFromMat4(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const {
    return getNodeToParentTransform(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToParentAffineTransform(nullptr);
}

// Built and inverted anew on each call, since a move of any node above would make a stored result
// stale. Keep the result when converting many points.
Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform) {
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    } else {
        _useAdditionalTransform = false;
    }
    // The additional matrix is folded into the cached transform, so switching it on or off has to
    // force a rebuild.
    markTransformDirty();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 result;
    // The point lies at z = 0, and the 1 for w lets the translation take effect. The z of the
    // result is dropped.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0, 1, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 result;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0, 1, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's space: a size of 100 by 50, anchored at its middle and placed at
    // (200, 100), starts at (150, 75). Children reaching outside the content size are not counted.
    Rect rect(0, 0, _contentSize.width, _contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::updateTransform() {
    for (Node* child : _children) child->updateTransform();
}

// ---- visiting and drawing

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw() {
    // Uses the matrix left by the last visit and does not work it out again.
    draw(getDirector()->getRenderer(), _modelViewTransform, TRANSFORM_DIRTY);
}

void Node::visit() {
    Director* director = getDirector();
    visit(director->getRenderer(), director->getMatrix(MatrixStackType::MODELVIEW), TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returns before the dirty flags are cleared, so changes made while hidden are still pending
    // when the node is shown again.
    if (!_visible) return;

    // Comes first because it refreshes _modelViewTransform, which the matrix stack and the draw
    // below both use. The returned flags go on to the children, so a change here reaches the whole
    // visited subtree.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = getDirector();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    // Children behind the node first, then the node, then the rest.
    bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) sortAllChildren();
    visitChildren<ZOrderRead::STORED>(_children, renderer, flags, [&] {
        // The camera test covers just this node's own drawing; the children are visited anyway and
        // check their own masks.
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
    });

    director->popMatrix(MatrixStackType::MODELVIEW);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Without a parent there is no size to place a normalized position in; the position is kept.
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        const Size& parentSize = _parent->getContentSize();
        // Half way, (0.5, 0.5), in a parent of 800 by 600 gives (400, 300). This is done before
        // the flags are read so that the new position counts in this very visit.
        _position.x = _normalizedPosition.x * parentSize.width;
        _position.y = _normalizedPosition.y * parentSize.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }

    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= CONTENT_SIZE_DIRTY;
    // With no dirty bit from above or from this node, the matrix of the last visit still holds and
    // the product is saved.
    if (flags & DIRTY_MASK) _modelViewTransform = transform(parentTransform);

    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

Mat4 Node::transform(const Mat4& parentTransform) const {
    const Mat4& local = getNodeToParentTransform();
    const float* l = local.m;
    // A local transform that keeps z apart from x and y, as plain 2D moves, turns and scales do: the terms
    // the general product would multiply by its zeros are left out, which leaves every sum as it was.
    if (l[2] != 0 || l[3] != 0 || l[6] != 0 || l[7] != 0 || l[8] != 0 || l[9] != 0 || l[11] != 0 ||
        l[15] != 1) {
        return parentTransform * local;
    }
    const float* p = parentTransform.m;
    Mat4 result;
    float* r = result.m;
    // One row per round in column-major storage. The entries at 10 and 14 may hold any value, so a
    // z scale or a z position still takes this path.
    for (int i = 0; i < 4; ++i) {
        r[i] = p[i] * l[0] + p[4 + i] * l[1];
        r[4 + i] = p[i] * l[4] + p[4 + i] * l[5];
        r[8 + i] = p[8 + i] * l[10];
        r[12 + i] = p[i] * l[12] + p[4 + i] * l[13] + p[8 + i] * l[14] + p[12 + i];
    }
    return result;
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::_visitingCamera;
    // Outside a camera's visit everything passes. Otherwise one shared bit is enough: mask 3
    // passes a camera with flag 2, and mask 1 does not.
    return !camera || (static_cast<uint16_t>(camera->getCameraFlag()) & _cameraMask) != 0;
}

// ---- colour and opacity

void Node::setOpacity(uint8_t opacity) {
    // The displayed value is a first guess that the cascade update below replaces with one scaled
    // by the parent, if the parent cascades.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is divided in floating point and cut down, not rounded: 200 under a parent at
    // 128 gives 100.39, stored as 100. At 255 a factor changes nothing.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        // Passes on the displayed value, not the real one, so the factors multiply from level to
        // level until a node that does not cascade.
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // The parent's displayed opacity already includes the levels above it, so there is no need to
    // climb further.
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // 255 is the neutral factor, so each child goes back to its own opacity and passes that on if
    // it cascades.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled by itself and cut down: red 100 under a parent red of 128 gives 50.2,
    // stored as 50.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled) return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    // White is the neutral factor here, as 255 is for opacity, so the children show their own
    // colours again.
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren) {
        // Passes true on, so the mask reaches the whole subtree as it stands now; addChildInternal
        // does not copy it to children added later.
        for (Node* child : _children) child->setCameraMask(mask, true);
    }
}

}  // namespace fern
