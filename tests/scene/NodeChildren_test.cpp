/*
 * Builds small node trees and checks how children are ordered, visited, looked up, owned and told
 * of changes. The drawing tests use nodes that append a record to one shared log as they are
 * visited, so the log gives the draw order, the change flags and the model-view matrix of each
 * node. Sorting and the work on changed transforms show up in a visit, so these tests change the
 * tree, visit it from the top and then read the log. The remaining tests need no visit and look at
 * parents, reference counts, running state, scenes and cascading colour directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::drawnNames;
using fern_test::DrawRecord;
using fern_test::makeOwned;
using fern_test::matricesNear;
using fern_test::RecordingNode;

namespace {

using Names = std::vector<std::string>;

// Visits append to the log, so a test that visits twice clears it in between to see the second
// pass alone. The nodes write through a pointer to this member, which outlives the trees held by
// the test bodies.
class NodeTree : public ::testing::Test {
protected:
    // A recording child owned by its parent alone.
    RecordingNode* addRecording(Node* parent, const std::string& label, int z) {
        // The new node starts with one reference and the parent adds its own. The release leaves
        // only the parent's, so the returned pointer is borrowed and is good only as long as the
        // child stays in the tree.
        auto* child = new RecordingNode(&log, label);
        parent->addChild(child, z);
        child->release();
        return child;
    }
    // Starts as if the node were a root under an identity transform. The flags stand for what a
    // parent would pass down. The renderer is null, so a node drawn through this helper must not
    // use it.
    void visitFromTop(Node* node, uint32_t flags = 0) { node->visit(nullptr, Mat4::IDENTITY, flags); }

    std::vector<DrawRecord> log;
};

// Two keys decide the order: z first, then arrival. The two children at -1 come before the parent
// in the order they were added, z0 follows the parent although it came third, and z1 comes last
// although it came first.
TEST_F(NodeTree, VisitDrawsNegativeZBehindTheParentAndTiesInOrderOfArrival) {
    auto root = makeOwned<RecordingNode>(&log, "parent");
    addRecording(root.get(), "z1", 1);
    addRecording(root.get(), "z-1 first", -1);
    addRecording(root.get(), "z0", 0);
    addRecording(root.get(), "z-1 second", -1);
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"z-1 first", "z-1 second", "parent", "z0", "z1"}));
}

TEST_F(NodeTree, ReorderingMovesAChildAfterItsEqualsAndSetLocalZOrderReachesTheParent) {
    auto root = makeOwned<RecordingNode>(&log, "parent");
    RecordingNode* a = addRecording(root.get(), "a", 0);
    RecordingNode* b = addRecording(root.get(), "b", 0);
    addRecording(root.get(), "c", 0);
    // The z stays 0, but the call still gives a new arrival number, so a moves behind b and c.
    root->reorderChild(a, 0);
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"parent", "b", "c", "a"}));

    log.clear();
    // Set on the child itself, the new z must still make the parent sort again at its next visit.
    // At -5, b also crosses to the part drawn before the parent.
    b->setLocalZOrder(-5);
    EXPECT_EQ(b->getLocalZOrder(), -5);
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"b", "parent", "c", "a"}));
    // Sorting rearranges the child list itself, so an index into it is not stable across a visit.
    EXPECT_EQ(root->getChildren().at(0), b);
}

TEST_F(NodeTree, OrderOfArrivalComesFromOneCounter) {
    auto root = makeOwned<Node>();
    // The counter is static and other tests advance it, so the checks are relative to its value
    // here. It holds the next number to be given out.
    int before = Node::s_globalOrderOfArrival;
    RecordingNode* a = addRecording(root.get(), "a", 0);
    RecordingNode* b = addRecording(root.get(), "b", 0);
    EXPECT_EQ(a->getOrderOfArrival(), before);
    EXPECT_EQ(b->getOrderOfArrival(), before + 1);
    // Adding a and b used before and before + 1. Reordering a takes before + 2 and leaves the
    // counter at before + 3.
    root->reorderChild(a, 3);
    EXPECT_EQ(a->getOrderOfArrival(), before + 2);
    EXPECT_EQ(Node::s_globalOrderOfArrival, before + 3);
}

// The parent draws between its negative children and the rest, so a child added in draw() lands in
// a list that is still being walked. The walk has to cope with that growth.
TEST_F(NodeTree, ChildrenAddedDuringTheVisitAreVisitedToo) {
    class Spawner : public Node {
    public:
        explicit Spawner(std::vector<DrawRecord>* log) : _log(log) {}
        void draw(Renderer*, const Mat4&, uint32_t) override {
            // Only early is there at the first draw, so the count is 1 and late is added. Any
            // later draw sees 2 and adds nothing.
            if (getChildrenCount() > 1) return;
            auto* late = new RecordingNode(_log, "late");
            // With z 5 the new child belongs behind early at z 1, in the part of the list the
            // visit has not reached yet.
            addChild(late, 5);
            late->release();
        }

    private:
        std::vector<DrawRecord>* _log;
    };
    auto root = makeOwned<Spawner>(&log);
    addRecording(root.get(), "early", 1);
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"early", "late"}));
}

TEST_F(NodeTree, DirtyFlagsReachTheSubtreeOfAChangedNodeOnly) {
    auto root = makeOwned<RecordingNode>(&log, "root");
    RecordingNode* mid = addRecording(root.get(), "mid", 0);
    RecordingNode* leaf = addRecording(mid, "leaf", 0);
    RecordingNode* sibling = addRecording(root.get(), "sibling", 0);

    visitFromTop(root.get());  // new nodes report both changes once
    for (const DrawRecord& r : log)
        EXPECT_EQ(r.flags, Node::TRANSFORM_DIRTY | Node::CONTENT_SIZE_DIRTY) << r.name;

    // The first visit used up the flags, so an unchanged tree reports 0 everywhere.
    log.clear();
    visitFromTop(root.get());
    for (const DrawRecord& r : log) EXPECT_EQ(r.flags, 0u) << r.name;

    log.clear();
    mid->setPosition(5, 6);
    leaf->setPosition(1, 1);
    // Asking for a transform is not a change: sibling must still report 0 below.
    sibling->getNodeToParentTransform();
    visitFromTop(root.get());
    ASSERT_EQ(drawnNames(log), (Names{"root", "mid", "leaf", "sibling"}));
    EXPECT_EQ(log[0].flags, 0u);
    EXPECT_EQ(log[1].flags, uint32_t(Node::TRANSFORM_DIRTY));
    EXPECT_EQ(log[2].flags, uint32_t(Node::TRANSFORM_DIRTY));
    EXPECT_EQ(log[3].flags, 0u);
    // The leaf's offset adds to that of mid: 5 + 1 = 6 and 6 + 1 = 7.
    Mat4 leafModelView;
    Mat4::createTranslation(6, 7, 0, &leafModelView);
    EXPECT_TRUE(matricesNear(log[2].transform, leafModelView));

    log.clear();
    // A new size counts as a transform change as well, and the leaf below receives both flags
    // although nothing of its own changed.
    mid->setContentSize(Size(10, 10));
    visitFromTop(root.get());
    EXPECT_EQ(log[1].flags, Node::TRANSFORM_DIRTY | Node::CONTENT_SIZE_DIRTY);
    EXPECT_EQ(log[2].flags, Node::TRANSFORM_DIRTY | Node::CONTENT_SIZE_DIRTY);
}

TEST_F(NodeTree, ParentFlagsAlwaysReachTheModelView) {
    auto root = makeOwned<RecordingNode>(&log, "root");
    // Uses up the flags of the new node, so that in the next visit only the flag passed in can
    // cause the recomputation.
    visitFromTop(root.get());
    Mat4 moved;
    Mat4::createTranslation(3, 4, 0, &moved);
    root->visit(nullptr, moved, Node::TRANSFORM_DIRTY);
    EXPECT_TRUE(matricesNear(log.back().transform, moved));
    // Without flags nothing is recomputed: the previous model-view stands.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_TRUE(matricesNear(log.back().transform, moved));
}

// A skipped visit must not use up the change flag. The move made while hidden stays pending until
// the first visit after the node is shown again.
TEST_F(NodeTree, HiddenSubtreeIsSkippedAndCatchesUpWhenShown) {
    auto root = makeOwned<RecordingNode>(&log, "root");
    RecordingNode* hidden = addRecording(root.get(), "hidden", 0);
    addRecording(hidden, "under hidden", 0);
    visitFromTop(root.get());
    log.clear();

    hidden->setVisible(false);
    hidden->setPosition(8, 0);
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"root"}));

    log.clear();
    hidden->setVisible(true);
    visitFromTop(root.get());
    ASSERT_EQ(drawnNames(log), (Names{"root", "hidden", "under hidden"}));
    EXPECT_EQ(log[1].flags, uint32_t(Node::TRANSFORM_DIRTY));
    // Element 12 is the x translation. The child has no offset of its own, so the 8 comes from its
    // parent's move.
    EXPECT_EQ(log[2].transform.m[12], 8);
}

TEST_F(NodeTree, NormalizedPositionFollowsTheParentSize) {
    auto root = makeOwned<Node>();
    root->setContentSize(Size(200, 100));
    RecordingNode* child = addRecording(root.get(), "child", 0);
    child->setPositionNormalized(Vec2(0.5f, 0.25f));
    // The visit turns the fraction into a position: 0.5 * 200 = 100 and 0.25 * 100 = 25.
    visitFromTop(root.get());
    EXPECT_EQ(child->getPosition(), Vec2(100, 25));

    // Setting the position it already has keeps the normalized position in charge.
    child->setPosition(100, 25);
    root->setContentSize(Size(400, 100));
    visitFromTop(root.get());
    EXPECT_EQ(child->getPosition(), Vec2(200, 25));

    // A position that differs from the current one ends the normalized mode. Otherwise the width
    // of 800 would give x = 400 at the next visit.
    child->setPosition(1, 2);
    root->setContentSize(Size(800, 100));
    visitFromTop(root.get());
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));
}

// There is no parent size to scale by, so the visit leaves the plain position alone and still
// draws the node.
TEST_F(NodeTree, NormalizedPositionWithoutParentKeepsThePosition) {
    auto node = makeOwned<RecordingNode>(&log, "orphan");
    node->setPosition(3, 4);
    node->setPositionNormalized(Vec2(0.5f, 0.5f));
    visitFromTop(node.get());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(drawnNames(log), (Names{"orphan"}));
}

TEST_F(NodeTree, CameraMaskDecidesOwnDrawOnly) {
    auto root = makeOwned<RecordingNode>(&log, "root");
    RecordingNode* seen = addRecording(root.get(), "seen", 0);
    root->setCameraMask(uint16_t(CameraFlag::DEFAULT), true);
    // Set after the call on root, so seen ends up with USER1 whatever that call did to the
    // subtree.
    seen->setCameraMask(uint16_t(CameraFlag::USER1), false);

    Camera* camera = Camera::create();
    camera->setCameraFlag(CameraFlag::USER1);
    // The visiting camera is static state, so it is put back to null right after the visit to keep
    // it out of later visits. The root's mask does not match this camera: its own draw is left
    // out, but its children are still visited.
    Camera::_visitingCamera = camera;
    visitFromTop(root.get());
    Camera::_visitingCamera = nullptr;
    EXPECT_EQ(drawnNames(log), (Names{"seen"}));

    log.clear();
    // With no visiting camera the masks keep nothing from being drawn.
    visitFromTop(root.get());
    EXPECT_EQ(drawnNames(log), (Names{"root", "seen"}));
}

// visit() without arguments starts from the top of the director's stack. A node at (2, 3) under a
// top of (1, 1) gives (3, 4), and draw() must find that on the stack.
TEST_F(NodeTree, VisitLoadsTheModelViewIntoTheDirectorStackAndRestoresIt) {
    class StackReader : public Node {
    public:
        void draw(Renderer*, const Mat4&, uint32_t) override {
            seen = Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW);
        }
        Mat4 seen;
    };
    Director* director = Director::getInstance();
    Mat4 top;
    Mat4::createTranslation(1, 1, 0, &top);
    // The stack is shared by all users of the director, so the test works on an entry of its own
    // and pops it at the end.
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, top);

    auto node = makeOwned<StackReader>();
    node->setPosition(2, 3);
    node->visit();
    Mat4 expected;
    Mat4::createTranslation(3, 4, 0, &expected);
    EXPECT_TRUE(matricesNear(node->seen, expected));
    EXPECT_TRUE(matricesNear(node->getModelViewTransform(), expected));
    EXPECT_TRUE(matricesNear(director->getMatrix(MatrixStackType::MODELVIEW), top));
    director->popMatrix(MatrixStackType::MODELVIEW);
}

// The plain overload leaves tag and name alone, the one with a number sets only the tag, and the
// one with a string sets only the name.
TEST(NodeChildren, AddChildOverloadsSetEitherTagOrName) {
    auto root = makeOwned<Node>();
    auto* named = new Node();
    named->setTag(7);
    named->setName("kept");
    root->addChild(named);
    EXPECT_EQ(named->getTag(), 7);
    EXPECT_EQ(named->getName(), "kept");

    auto* tagged = new Node();
    tagged->setName("still here");
    root->addChild(tagged, 2, 9);
    EXPECT_EQ(tagged->getTag(), 9);
    EXPECT_EQ(tagged->getName(), "still here");
    EXPECT_EQ(tagged->getLocalZOrder(), 2);

    auto* renamed = new Node();
    renamed->setTag(4);
    root->addChild(renamed, -1, std::string("fresh"));
    EXPECT_EQ(renamed->getTag(), 4);
    EXPECT_EQ(renamed->getName(), "fresh");
    EXPECT_EQ(renamed->getParent(), root.get());

    EXPECT_EQ(root->getChildByTag(9), tagged);
    EXPECT_EQ(root->getChildByTag(5), nullptr);
    EXPECT_EQ(root->getChildByName("fresh"), renamed);
    // A name has to match in full; a prefix finds nothing.
    EXPECT_EQ(root->getChildByName("fres"), nullptr);
    EXPECT_EQ(root->getChildByName(""), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 3u);
    // Drops the references from new. The root still holds its own until it goes.
    for (Node* n : {named, tagged, renamed}) n->release();
}

TEST(NodeChildren, GetChildByNameFindsTheFirstOfEqualNames) {
    auto root = makeOwned<Node>();
    Node* first = nullptr;
    for (const char* name : {"enemy", "enemy1", "enemy"}) {
        auto* child = new Node();
        child->setName(name);
        root->addChild(child);
        if (!first) first = child;
        child->release();
    }
    EXPECT_EQ(root->getChildByName("enemy"), first);
    EXPECT_EQ(root->getChildByName("enemy1")->getName(), "enemy1");
    EXPECT_EQ(root->getChildByName("Enemy"), nullptr);
}

// Each child has one reference from the test and one from the root while it is attached, so a
// count of 1 after removal shows that the root let go.
TEST(NodeChildren, RemovingReleasesAndUnparents) {
    auto root = makeOwned<Node>();
    auto* a = new Node();
    auto* b = new Node();
    auto* c = new Node();
    root->addChild(a, 0, 1);
    root->addChild(b, 0, std::string("b"));
    root->addChild(c);
    for (Node* n : {a, b, c}) n->retain();  // keep them observable after removal
    for (Node* n : {a, b, c}) n->release();

    // Removing a node that is not a child, an unused tag or an unknown name leaves the list as it
    // was.
    auto stranger = makeOwned<Node>();
    root->removeChild(stranger.get());
    root->removeChildByTag(42);
    root->removeChildByName("nobody");
    EXPECT_EQ(root->getChildrenCount(), 3u);

    root->removeChildByTag(1);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    root->removeChildByName("b");
    EXPECT_EQ(b->getParent(), nullptr);
    c->removeFromParent();
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    c->removeFromParent();  // no parent: nothing happens

    // Both can be added again because removal cleared their parent.
    root->addChild(a);
    root->addChild(b);
    root->removeAllChildren();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    for (Node* n : {a, b, c}) n->release();
}

// A refused call changes nothing: the child stays with its first parent and gains no reference.
// Its count of 2 is one from new and one from first.
TEST(NodeChildren, ChildWithAParentOrNullIsRefused) {
    auto first = makeOwned<Node>();
    auto second = makeOwned<Node>();
    auto* child = new Node();
    first->addChild(child);
    second->addChild(child);
    second->addChild(child, 3, 3);
    second->addChild(nullptr);
    EXPECT_EQ(child->getParent(), first.get());
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_EQ(child->getReferenceCount(), 2u);
    child->release();
}

// The test's own reference keeps the child alive. The dying parent has to clear the child's parent
// pointer, or it would point to freed memory.
TEST(NodeChildren, DestroyedParentLeavesSurvivingChildrenWithoutParent) {
    auto* parent = new Node();
    auto* child = new Node();
    parent->addChild(child);
    parent->release();
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST(NodeChildren, RunningParentEntersAndExitsItsChildren) {
    auto root = makeOwned<Node>();
    root->onEnter();
    root->onEnterTransitionDidFinish();
    auto* child = new Node();
    auto* grandchild = new Node();
    child->addChild(grandchild);
    // The root is already running, so adding the child enters it at once, and the grandchild with
    // it.
    root->addChild(child);
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
    child->retain();
    root->removeChild(child);
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(grandchild->isRunning());
    root->onExit();
    EXPECT_FALSE(root->isRunning());
    // The child is listed twice: once for new and once for the retain above.
    for (Node* n : {child, child, grandchild}) n->release();
}

// The search looks at ancestors only, so a scene without a parent finds none. A chain that ends in
// a plain node gives null too.
TEST(NodeChildren, SceneIsFoundFromAnyDescendantButNotFromItself) {
    Scene* scene = Scene::create();
    scene->retain();
    auto* layer = new Node();
    auto* leaf = new Node();
    scene->addChild(layer);
    layer->addChild(leaf);
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(layer->getScene(), scene);
    EXPECT_EQ(leaf->getScene(), scene);

    auto plainRoot = makeOwned<Node>();
    auto* orphanLeaf = new Node();
    plainRoot->addChild(orphanLeaf);
    EXPECT_EQ(orphanLeaf->getScene(), nullptr);
    for (Node* n : {layer, leaf, orphanLeaf}) n->release();
    scene->release();
}

TEST(NodeColor, OpacityAndColourCascadeWithTruncation) {
    auto parent = makeOwned<Node>();
    auto* child = new Node();
    parent->addChild(child);
    child->release();
    child->setOpacity(128);
    child->setColor(Color3B(200, 100, 255));
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(128);
    // Each channel is the child's value times the parent's over 255, cut off: 200 * 128 / 255 =
    // 100.39 gives 100, 100 * 255 / 255 stays 100, and 255 * 0 gives 0.
    parent->setColor(Color3B(128, 255, 0));
    EXPECT_EQ(child->getDisplayedOpacity(), 64);  // 128 * 128 / 255 = 64.25
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 100, 0));

    // The child's own values are kept apart from the displayed ones, so they come back in full
    // once the cascade ends.
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 100, 255));
}

}  // namespace
