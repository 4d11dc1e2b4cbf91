#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/Director.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace fern {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

// Base of everything in the scene graph: a local transform built from position, anchor, rotation, scale
// and skew; retained children ordered by local z-order; a tag and a name for lookup; and a recursive visit
// that computes each node's model-view matrix and lets it queue its drawing back to front.
class Node : public Ref {
public:
    // Bits passed down the visit and to draw.
    enum DirtyFlag : uint32_t {
        TRANSFORM_DIRTY = 1,
        CONTENT_SIZE_DIRTY = 2,
        RENDER_AS_3D = 8,
        DIRTY_MASK = TRANSFORM_DIRTY | CONTENT_SIZE_DIRTY,
    };

    // Given to every child added or reordered, then advanced: breaks ties between equal z-orders.
    static int s_globalOrderOfArrival;

    Node();
    ~Node() override;

    // The virtual operations keep one fixed order, which every node class extends.
    virtual std::string getDescription() const;

    // z-order
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value without reordering anything.
    virtual void assignLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // scale
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    // position
    virtual void setPosition(const Vec2& position) { setPosition(position.x, position.y); }
    virtual void setPositionNormalized(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getPositionNormalized() const { return _normalizedPosition; }
    // Inline: moving is the most frequent call on a node, made for each of many nodes a frame.
    virtual void setPosition(float x, float y) {
        if (_position.x == x && _position.y == y) return;
        _position.x = x;
        _position.y = y;
        markTransformDirty();
        _usingNormalizedPosition = false;
    }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x) { setPosition(x, _position.y); }
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y) { setPosition(_position.x, y); }
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    // skew, anchor, size, visibility
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // rotation, in degrees
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback with each node that the pattern matches until it returns true. The pattern is
    // a "/"-separated path of ECMAScript expressions, each matched against a whole name; a leading "//"
    // searches every descendant, a trailing "/.." goes through the children first.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual size_t getChildrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent) { _parent = parent; }
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Marks the children unsorted; the next visit sorts them.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    // tag, name, user data
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    // A retained object for the caller's use.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);
    // Switches to the program's shared state.
    virtual void setGLProgram(GLProgram* glProgram);
    virtual void setGLProgramState(GLProgramState* glProgramState);
    GLProgram* getGLProgram() const;
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // lifecycle: entering and leaving the running scene
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops this node's actions and timers for good, and its children's.
    virtual void cleanup();
    // Called at the start of the matching lifecycle operation.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }

    // drawing
    // Drawing classes queue their render commands here.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();
    // The scene this node belongs to; null for a node without a parent, a scene itself included.
    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // services: the director's unless replaced; a replacement drops what the old one held for this node.
    // A node kept past its director's end takes the running director's at its next use.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const {
        followRunningDirector();
        return _eventDispatcher;
    }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() {
        followRunningDirector();
        return _actionManager;
    }
    virtual const ActionManager* getActionManager() const {
        followRunningDirector();
        return _actionManager;
    }
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() {
        followRunningDirector();
        return _scheduler;
    }
    virtual const Scheduler* getScheduler() const {
        followRunningDirector();
        return _scheduler;
    }
    // Pause and resume this node's timers, update, actions and listeners, not its children's.
    virtual void resume();
    virtual void pause();
    // dt: seconds since the previous frame. Updates the components.
    virtual void update(float delta);
    virtual void updateTransform();

    // transforms
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Up to, not including, the ancestor; a null ancestor goes up to the root, included.
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    // Holds until the next property change rebuilds the transform.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // components, each under its own name
    // Also starts the per-frame update that drives the components.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // colour and opacity: real values are the node's own, displayed ones what it draws with
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }
    virtual void setCameraMask(uint16_t mask, bool applyChildren = true);

    // The second construction step of every create factory.
    virtual bool init() { return true; }
    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Pushes the displayed colour and opacity into a drawing class's vertices.
    virtual void updateColor() {}

    // scheduling: everything registered while the node is not running starts paused
    // Calls update every frame, at priority 0.
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void unschedule(ScheduleSelector selector);
    void unscheduleAllCallbacks();

    // actions
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    void stopAllActions();

    Component* getComponent(const std::string& name) const;
    uint16_t getCameraMask() const { return _cameraMask; }

    // A non-null matrix is multiplied into the local transform; null stops that (the matrix is kept).
    void setAdditionalTransform(const Mat4* additionalTransform);
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    // Whether the camera whose pass is running (if any) sees this node.
    bool isVisitableByVisitingCamera() const;
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

protected:
    // The director this node works under: the running one, made when none runs (as for a new node). A node
    // kept past the end of its director moves to the running one here, and never reaches the ended one.
    Director* getDirector() const {
        if (_directorSerial != Director::getRunningSerial()) moveToDirector(Director::getInstance());
        return _director;
    }

    // Codes of the node events a script engine is told about.
    enum NodeScriptEvent {
        kNodeOnEnter = 0,
        kNodeOnExit = 1,
        kNodeOnEnterTransitionDidFinish = 2,
        kNodeOnExitTransitionDidStart = 3,
        kNodeOnCleanup = 4,
    };

    // Turns the parent's flags and this node's changes into the flags for this node and its children,
    // recomputing the model-view transform when any transform above or here changed.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // How a walk reads a child's local z-order: through the virtual getter, which a child class may
    // override, or the stored field, which only a plain node's own visit reads.
    enum class ZOrderRead { GETTER, STORED };
    // The walk every visit shares: the `children` of negative local z-order, then `drawStep`, then the
    // rest, each given this node's model-view transform. The length is read again each time round, so
    // children added during the walk are visited too. Sorting, the matrix stack and culling stay with the
    // caller; a class with a second list of children walks it from its draw step.
    template <ZOrderRead Read = ZOrderRead::GETTER, class DrawStep>
    void visitChildren(const Vector<Node*>& children, Renderer* renderer, uint32_t flags,
                       DrawStep&& drawStep);
    Mat4 transform(const Mat4& parentTransform) const;
    void addChildInternal(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Parents a child already put in one of this node's lists: its order of arrival, entering a running
    // scene, and the colour and opacity it inherits.
    void attachChild(Node* child);
    // The reverse, before the child leaves the list: exiting a running scene, cleanup, no parent.
    void detachChild(Node* child, bool cleanup);
    bool doEnumerate(const std::string& name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;
    // True when a script engine took the lifecycle event over, so the node must not handle it itself.
    bool scriptHandledBefore(int nodeEventCode);
    void notifyScript(int nodeEventCode);
    // Has the script engine forget the update handler, when one is set.
    void removeUpdateScriptHandler();
    void updateRotationQuat();
    void updateRotation3D();
    void markTransformDirty() {
        _transformDirty = _inverseDirty = true;
        _transformUpdated = true;
    }

    // Read or written by every move and every visit, so kept together at the front: a frame that walks
    // thousands of nodes then touches few cache lines of each.
    Vec2 _position;
    float _positionZ = 0;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;
    bool _contentSizeDirty = true;
    bool _visible = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _useAdditionalTransform = false;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    uint16_t _cameraMask = 1;
    int _localZOrder = 0;
    // A sprite's mark that its batch must rewrite its quad and its children's. A sprite reads it on every
    // move, so it sits here on the position's cache line rather than among the sprite's own fields.
    bool _recursiveDirty = false;

    float _scaleX = 1;
    float _scaleY = 1;
    float _scaleZ = 1;
    float _rotationX = 0;
    float _rotationY = 0;
    // The z rotation as applied to the x and the y axis; they differ for a rotational skew.
    float _rotationZ_X = 0;
    float _rotationZ_Y = 0;
    float _skewX = 0;
    float _skewY = 0;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    float _globalZOrder = 0;
    GLProgramState* _glProgramState = nullptr;

    Vector<Node*> _children;
    Node* _parent = nullptr;  // not retained

private:
    // Not retained, and never used once it is not the running director (getDirector); the number of the
    // director tells it from a later one made at the same address.
    Director* _director;
    uint64_t _directorSerial;

protected:
    Quaternion _rotationQuat;

    Mat4 _modelViewTransform;
    mutable Mat4 _transform;

    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;
    mutable Mat4 _inverse;
    Mat4 _additionalTransform;

    int _tag = -1;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;  // not owned
    Ref* _userObject = nullptr;

    int _orderOfArrival = 0;

private:
    // The services reached through followRunningDirector.
    Scheduler* _scheduler;              // retained
    ActionManager* _actionManager;      // retained
    EventDispatcher* _eventDispatcher;  // retained

protected:
    bool _running = false;
    bool _transitionFinished = false;

    // Only a script engine sets the handler; it then hears of every update.
    int _updateScriptHandler = 0;
    int _scriptType = 0;
    ComponentContainer* _componentContainer = nullptr;  // owned, made on first use

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

private:
    // A node kept past the end of its director works under the running director from its next use on; none
    // is made for it. Used by every path that reaches a service (the destructor and the setters excepted,
    // which leave the services they hold).
    void followRunningDirector() const {
        const uint64_t running = Director::getRunningSerial();
        if (running != 0 && running != _directorSerial) moveToDirector(Director::getInstance());
    }
    // The director and its scheduler, action manager and event dispatcher replace the node's: what the
    // old services held for this node is dropped with them.
    void moveToDirector(Director* director) const;

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Sibling drawing order: by local z-order, then by order of arrival.
bool nodeComparisonLess(Node* a, Node* b);

// A visit reads most of a node (and a sprite's drawing fields after it), and siblings lie apart in memory:
// while one child is visited, the memory of the one four places on is asked for, so that many children do
// not each wait for theirs in turn.
inline void prefetchForVisit(const Node* node) {
    constexpr size_t kVisitedBytes = 1280;
    const char* start = reinterpret_cast<const char*>(node);
    for (size_t offset = 0; offset < kVisitedBytes; offset += 64) __builtin_prefetch(start + offset);
}

template <Node::ZOrderRead Read, class DrawStep>
void Node::visitChildren(const Vector<Node*>& children, Renderer* renderer, uint32_t flags,
                         DrawStep&& drawStep) {
    constexpr size_t kAhead = 4;
    const auto behind = [](const Node* child) {
        return (Read == ZOrderRead::STORED ? child->_localZOrder : child->getLocalZOrder()) < 0;
    };
    size_t i = 0;
    for (; i < children.size() && behind(children.at(i)); ++i) {
        if (i + kAhead < children.size()) prefetchForVisit(children.at(i + kAhead));
        children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    drawStep();
    for (; i < children.size(); ++i) {
        if (i + kAhead < children.size()) prefetchForVisit(children.at(i + kAhead));
        children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
}

}  // namespace fern
