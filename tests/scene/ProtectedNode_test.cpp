/*
 * Tests a node that keeps a second, protected list of children beside the ordinary one. The node
 * under test and its recording children write into one shared log when drawn, so the order of the
 * names in the log is the drawing order. The tests add children through ordinary() and guarded(),
 * call visit() and compare the names, or check how z-order, opacity, colour, running state and
 * parent links reach the protected list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/ProtectedNode.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::drawnNames;
using fern_test::DrawRecord;
using fern_test::makeOwned;
using fern_test::RecordingNode;

namespace {

using Names = std::vector<std::string>;

class RecordingProtectedNode : public ProtectedNode {
public:
    explicit RecordingProtectedNode(std::vector<DrawRecord>* log) : _log(log) {}
    void draw(Renderer*, const Mat4& transform, uint32_t flags) override {
        _log->push_back({"self", flags, transform});
    }
    using ProtectedNode::draw;

private:
    std::vector<DrawRecord>* _log;
};

class ProtectedNodeTest : public ::testing::Test {
protected:
    // The new child's first reference is released once the node has taken its own, so the node
    // becomes the only owner. The returned pointer is good only as long as the node keeps the
    // child.
    RecordingNode* ordinary(const std::string& label, int z) {
        auto* child = new RecordingNode(&log, label);
        node->addChild(child, z);
        child->release();
        return child;
    }
    RecordingNode* guarded(const std::string& label, int z) {
        auto* child = new RecordingNode(&log, label);
        node->addProtectedChild(child, z);
        child->release();
        return child;
    }
    void visit() { node->visit(nullptr, Mat4::IDENTITY, 0); }

    // The log must be declared before the node, which stores a pointer to it: members are built in
    // this order and destroyed in the reverse one.
    std::vector<DrawRecord> log;
    fern_test::Owned<RecordingProtectedNode> node = makeOwned<RecordingProtectedNode>(&log);
};

TEST_F(ProtectedNodeTest, VisitMergesBothListsAroundTheNode) {
    ordinary("ordinary 1", 1);
    guarded("protected 0", 0);
    ordinary("ordinary -1", -1);
    guarded("protected -1", -1);
    visit();
    // Behind the node the ordinary child comes before the protected one of equal z-order; in front
    // of it the protected child comes first.
    EXPECT_EQ(drawnNames(log), (Names{"ordinary -1", "protected -1", "self", "protected 0", "ordinary 1"}));
}

// A child class that decides its own drawing order, whatever was stored when it was added.
class OrderedNode : public RecordingNode {
public:
    OrderedNode(std::vector<DrawRecord>* log, const std::string& label, int zOrder)
        : RecordingNode(log, label), _zOrder(zOrder) {}
    int getLocalZOrder() const override { return _zOrder; }

private:
    int _zOrder;
};

TEST_F(ProtectedNodeTest, VisitAsksEachChildForItsZOrder) {
    // Stored at 0, but each says it lies behind.
    auto* behind = new OrderedNode(&log, "ordinary behind", -1);
    node->addChild(behind, 0);
    behind->release();
    auto* guardedBehind = new OrderedNode(&log, "protected behind", -1);
    node->addProtectedChild(guardedBehind, 0);
    guardedBehind->release();
    ordinary("ordinary 0", 0);
    guarded("protected 0", 0);
    visit();
    // The ordinary child at 0 was added before the protected one but is drawn after it, so in
    // front of the node the list decides between equals, not the order of adding.
    EXPECT_EQ(drawnNames(log),
              (Names{"ordinary behind", "protected behind", "self", "protected 0", "ordinary 0"}));

    // A plain node's own visit reads the stored value.
    log.clear();
    auto plain = makeOwned<RecordingNode>(&log, "plain");
    auto* child = new OrderedNode(&log, "child", -1);
    plain->addChild(child, 0);
    child->release();
    // If this visit asked the child for its z-order, the -1 would put it before "plain"; the
    // stored 0 puts it after.
    plain->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(drawnNames(log), (Names{"plain", "child"}));
}

TEST_F(ProtectedNodeTest, ChildInterfaceNeverSeesProtectedChildren) {
    RecordingNode* kept = guarded("protected", 0);
    kept->setTag(3);
    ordinary("ordinary", 0);
    EXPECT_EQ(node->getChildrenCount(), 1u);
    EXPECT_EQ(node->getChildByTag(3), nullptr);
    EXPECT_EQ(node->getProtectedChildByTag(3), kept);

    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    EXPECT_EQ(kept->getParent(), node.get());

    // No protected child has tag 4, so the call leaves the list as it was.
    node->removeProtectedChildByTag(4);
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    node->removeProtectedChildByTag(3);
    EXPECT_TRUE(node->getProtectedChildren().empty());
}

TEST_F(ProtectedNodeTest, AddingSetsZOrderAndTagButNotName) {
    auto* child = new Node();
    child->setName("label");
    child->setTag(11);
    node->addProtectedChild(child, 4);
    EXPECT_EQ(child->getLocalZOrder(), 4);
    // No tag was passed when adding, so the child keeps the 11 it already had.
    EXPECT_EQ(child->getTag(), 11);
    EXPECT_EQ(child->getName(), "label");
    EXPECT_EQ(child->getParent(), node.get());

    auto other = makeOwned<Node>();
    other->addChild(child);          // already has a parent: refused
    node->addProtectedChild(child);  // already there: refused
    EXPECT_EQ(node->getProtectedChildren().size(), 1u);
    // The test held its own reference all along, so the refused calls could not leave it with a
    // dead pointer.
    child->release();
}

TEST_F(ProtectedNodeTest, ReorderChangesOnlyTheProtectedDrawingOrder) {
    RecordingNode* first = guarded("first", 0);
    guarded("second", 0);
    ordinary("o1", 1);
    ordinary("o2", 1);
    visit();
    log.clear();

    int before = Node::s_globalOrderOfArrival;
    node->reorderProtectedChild(first, 2);
    // The z-order setter reaches the node's ordinary reorder too, so the counter moves twice.
    EXPECT_EQ(Node::s_globalOrderOfArrival, before + 2);
    // Of the two new arrival numbers the child ends up with the first.
    EXPECT_EQ(first->getOrderOfArrival(), before + 1);
    visit();
    // "first" now has z-order 2 and is still drawn before the ordinary children at 1: in front of
    // the node the protected list is drawn as a whole, then the ordinary one.
    EXPECT_EQ(drawnNames(log), (Names{"self", "second", "first", "o1", "o2"}));
}

TEST_F(ProtectedNodeTest, ProtectedChildrenFollowDisplayedValuesWithoutCascading) {
    RecordingNode* inner = guarded("protected", 0);
    RecordingNode* outer = ordinary("ordinary", 0);
    node->setOpacity(100);
    node->setColor(Color3B(10, 20, 30));
    // Cascading was not enabled, yet the protected child shows the node's values, while the
    // ordinary child below stays at full opacity and white.
    EXPECT_EQ(inner->getDisplayedOpacity(), 100);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(outer->getDisplayedOpacity(), 255);
    EXPECT_EQ(outer->getDisplayedColor(), Color3B::WHITE);

    node->setCascadeOpacityEnabled(true);
    node->setCascadeOpacityEnabled(false);
    // Switching cascading off resets the protected child's displayed opacity to 255, although the
    // node's own opacity is still 100.
    EXPECT_EQ(inner->getDisplayedOpacity(), 255);
    node->setCascadeColorEnabled(true);
    node->setCascadeColorEnabled(false);
    EXPECT_EQ(inner->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(ProtectedNodeTest, LifecycleAndCameraMaskReachProtectedChildren) {
    // The node is already running when the child is added, so adding alone must start the child.
    node->onEnter();
    RecordingNode* child = guarded("protected", 0);
    EXPECT_TRUE(child->isRunning());
    node->setCameraMask(4);
    EXPECT_EQ(child->getCameraMask(), 4);

    // guarded() gave up its reference, so without this one the removal would destroy the child
    // before the checks below.
    child->retain();
    node->removeProtectedChild(child, false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getParent(), nullptr);

    node->addProtectedChild(child);
    EXPECT_TRUE(child->isRunning());
    node->onExit();
    EXPECT_FALSE(child->isRunning());
    child->release();
}

TEST(ProtectedNode, DestroyedNodeLeavesSurvivingProtectedChildrenWithoutParent) {
    auto* node = new ProtectedNode();
    auto* child = new Node();
    node->addProtectedChild(child);
    node->release();
    // The child outlives its parent through the test's own reference. A parent pointer left in
    // place would point at freed memory.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    child->release();
}

}  // namespace
