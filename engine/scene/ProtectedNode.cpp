/*
 * Gives a node a second, separate list of children that the ordinary child operations do not see.
 * Adding and removing go through the base class's attachChild and detachChild, and a visit sorts
 * both lists, then nests the walk of one inside the other. Lifecycle events, displayed colour and
 * opacity, and the camera mask run through the base class first and are then passed on to the
 * second list by hand.
 */
#include "scene/ProtectedNode.h"

#include "base/Director.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"

namespace fern {

namespace {
constexpr size_t kInitialChildCapacity = 4;

// A node held by two parents would be released twice and visited from both.
bool canAdopt(const Node* child) {
    if (child && !child->getParent()) return true;
    log("ProtectedNode::addProtectedChild: the child is null or already has a parent; not added");
    return false;
}
}  // namespace

ProtectedNode::~ProtectedNode() {
    // Children hold their parent unretained, so one that is kept alive elsewhere would otherwise
    // point at a destroyed node.
    for (Node* child : _protectedChildren) child->setParent(nullptr);
}

void ProtectedNode::addProtectedChild(Node* child) {
    // Checked here as well as in the full overload, because the child is read before the call is
    // passed on.
    if (!canAdopt(child)) return;
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (!canAdopt(child)) return;
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!canAdopt(child)) return;
    if (_protectedChildren.empty()) _protectedChildren.reserve(kInitialChildCapacity);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    // Order and tag are set before attachChild, which may enter the child into a running scene, so
    // its enter handling already sees them.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    attachChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    // With duplicate tags the first in list order wins, and sorting can change which one that is.
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty()) return;
    long index = _protectedChildren.getIndex(child);
    if (index == -1) return;
    // Detached while the list still retains it, since the erase may drop the last reference.
    detachChild(child, cleanup);
    _protectedChildren.erase(static_cast<size_t>(index));
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // The size is read again each round, so a child appended by an exit callback is detached too
    // before the list is cleared.
    for (size_t i = 0; i < _protectedChildren.size(); ++i) detachChild(_protectedChildren.at(i), cleanup);
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    _reorderProtectedChildDirty = true;
    // A fresh arrival number puts the child after siblings of equal z-order: with arrivals 5 and 6
    // at z-order 2, moving the first to 2 again draws it last. The list itself is sorted at the
    // next visit.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    _protectedChildren.sort(nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    // Must come first: it brings _modelViewTransform up to date, which is loaded on the stack
    // below and handed to every child.
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    getDirector()->pushMatrix(MatrixStackType::MODELVIEW);
    getDirector()->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    visitBothLists(renderer, flags);
    getDirector()->popMatrix(MatrixStackType::MODELVIEW);
}

void ProtectedNode::visitBothLists(Renderer* renderer, uint32_t flags) {
    // Both sorts precede the walk, which ends its behind part at the first child whose z-order is
    // not negative. With ordinary children at -1 and 2 and protected ones at -3 and 1, the order
    // is -1, -3, the node, 1, 2. The two lists are never compared, so a protected child at 100
    // still comes before an ordinary one at 0.
    sortAllChildren();
    sortAllProtectedChildren();
    // Ordinary children behind, protected children behind, the node, protected in front, ordinary in front:
    // a widget's own renderers sit between the children its user put behind and in front of it.
    visitChildren(_children, renderer, flags, [&] {
        visitChildren(_protectedChildren, renderer, flags, [&] {
            // The camera test guards only this node's own drawing; its children are visited
            // regardless.
            if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
        });
    });
}

bool ProtectedNode::scriptHandledKeepingFlag(int nodeEventCode) {
    // A node of another script type never reaches the engine. Only the lowest bit of the answer
    // counts: 3 means handled, 2 does not.
    return _scriptType == kScriptTypeBound &&
           (ScriptEngineManager::sendNodeEventGuardedKeepingFlag(this, nodeEventCode) & 1) != 0;
}

void ProtectedNode::onEnter() {
    // When the script takes the event over, both the base handling and the forwarding to protected
    // children are skipped; the other lifecycle methods follow the same pattern.
    if (scriptHandledKeepingFlag(kNodeOnEnter)) return;
    Node::onEnter();
    for (size_t i = 0; i < _protectedChildren.size(); ++i) _protectedChildren.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    if (scriptHandledKeepingFlag(kNodeOnEnterTransitionDidFinish)) return;
    Node::onEnterTransitionDidFinish();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnterTransitionDidFinish();
}

void ProtectedNode::onExit() {
    if (scriptHandledKeepingFlag(kNodeOnExit)) return;
    Node::onExit();
    for (size_t i = 0; i < _protectedChildren.size(); ++i) _protectedChildren.at(i)->onExit();
}

void ProtectedNode::onExitTransitionDidStart() {
    if (scriptHandledKeepingFlag(kNodeOnExitTransitionDidStart)) return;
    Node::onExitTransitionDidStart();
    for (size_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExitTransitionDidStart();
}

void ProtectedNode::cleanup() {
    if (scriptHandledKeepingFlag(kNodeOnCleanup)) return;
    Node::cleanup();
    for (size_t i = 0; i < _protectedChildren.size(); ++i) _protectedChildren.at(i)->cleanup();
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Runs first so that the loop hands on this node's updated displayed opacity, not the previous
    // one.
    Node::updateDisplayedOpacity(parentOpacity);
    // Protected children follow the node whether cascading is on or not.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    // Full opacity as the parent value leaves each protected child undimmed by this node.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

void ProtectedNode::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        // Passes true so the mask reaches the child's whole subtree; with applyChildren false no
        // protected child changes.
        for (Node* child : _protectedChildren) child->setCameraMask(mask, true);
    }
}

}  // namespace fern
