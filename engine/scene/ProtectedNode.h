#pragma once

#include "scene/Node.h"

namespace fern {

// A node with a second, hidden list of children, drawn, entered, exited, cleaned up and coloured like the
// ordinary ones but out of reach of the ordinary child interface. Widgets keep their own renderers there.
class ProtectedNode : public Node {
public:
    ProtectedNode() = default;
    ~ProtectedNode() override;

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    // True when a bound script engine took the lifecycle event over; unlike the node's own hook it leaves
    // the engine's called-from-script flag as it is.
    bool scriptHandledKeepingFlag(int nodeEventCode);
    // Sorts both lists and visits them around the node's own drawing, with the model-view matrix the
    // caller has loaded.
    void visitBothLists(Renderer* renderer, uint32_t flags);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

}  // namespace fern
