#include "actions/ActionInstant.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::Owned;

using fern_test::TrackedNode;

namespace {

// A selector target: counts its calls and remembers the node it was given.
class Receiver : public Ref {
public:
    void call() { ++calls; }
    void callWithNode(Node* node) {
        ++calls;
        lastNode = node;
    }

    int calls = 0;
    Node* lastNode = nullptr;
};

// A running parent; children added to it run too. Steps the director's action manager.
class InstantActionTest : public ::testing::Test {
protected:
    InstantActionTest() { parent->onEnter(); }
    ~InstantActionTest() override {
        parent->removeAllChildren();
        parent->onExit();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void step(float dt) { Director::getInstance()->getActionManager()->update(dt); }

    // A running child held only by the parent. Its destruction is noted in the fixture, which outlives
    // every child: a child the test leaves behind goes only when the fixture is taken down.
    Node* child() {
        auto* node = new TrackedNode(&childDestroyed);
        parent->addChild(node);
        node->release();
        return node;
    }

    bool childDestroyed = false;
    Owned<Node> parent = makeOwned<Node>();
};

TEST_F(InstantActionTest, CallFuncRunsOnceAtTheNextActionPass) {
    Node* node = child();
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    call->setTag(5);
    node->runAction(call);
    EXPECT_EQ(calls, 0);
    step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    step(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(InstantActionTest, CallFuncNAtTheEndOfASequenceGetsTheSequencesNode) {
    Node* node = child();
    std::vector<Node*> seen;
    node->runAction(Sequence::create(MoveBy::create(1, Vec2(10, 0)),
                                     CallFuncN::create([&](Node* target) { seen.push_back(target); })));
    step(0);
    EXPECT_TRUE(seen.empty());
    step(1);
    EXPECT_EQ(seen, std::vector<Node*>{node});
}

TEST_F(InstantActionTest, ReverseIsACopyCallingTheSameFunction) {
    Node* node = child();
    int calls = 0;
    CallFunc* call = CallFunc::create([&] { ++calls; });
    CallFunc* reversed = call->reverse();
    ASSERT_NE(reversed, call);
    std::vector<Node*> seen;
    CallFuncN* callN = CallFuncN::create([&](Node* target) { seen.push_back(target); });
    node->runAction(reversed);
    node->runAction(callN->reverse());
    node->runAction(callN->clone());
    step(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (std::vector<Node*>{node, node}));
    // The reverse of RemoveSelf keeps its flag: the node goes, its actions stay stopped.
    node->runAction(RemoveSelf::create(true)->reverse());
    step(0);
    EXPECT_TRUE(childDestroyed);
}

TEST_F(InstantActionTest, SelectorTargetIsRetainedAndCopied) {
    Node* node = child();
    Owned<Receiver> receiver = makeOwned<Receiver>();
    EXPECT_EQ(CallFunc::create(nullptr, static_cast<SEL_CallFunc>(&Receiver::call)), nullptr);
    {
        CallFunc* call = CallFunc::create(receiver.get(), static_cast<SEL_CallFunc>(&Receiver::call));
        EXPECT_EQ(receiver->getReferenceCount(), 2u);
        CallFunc* copy = call->clone();
        EXPECT_EQ(copy->getTargetCallback(), receiver.get());
        EXPECT_EQ(receiver->getReferenceCount(), 3u);
        node->runAction(copy);
        node->runAction(
            CallFuncN::create(receiver.get(), static_cast<SEL_CallFuncN>(&Receiver::callWithNode))->clone());
        step(0);
        EXPECT_EQ(receiver->calls, 2);
        EXPECT_EQ(receiver->lastNode, node);
        // Replacing the target retains the new one and lets the old one go.
        Owned<Receiver> other = makeOwned<Receiver>();
        call->setTargetCallback(other.get());
        EXPECT_EQ(other->getReferenceCount(), 2u);
        call->setTargetCallback(nullptr);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
}

TEST_F(InstantActionTest, RemoveSelfAtTheEndOfASequenceLeavesNoParentAndNoActions) {
    Node* node = child();
    node->retain();
    Action* seq = Sequence::create(MoveBy::create(1, Vec2(10, 0)), RemoveSelf::create(true));
    seq->setTag(9);
    node->runAction(seq);
    step(0);
    EXPECT_EQ(node->getParent(), parent.get());
    step(1);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(node->getPosition().x, 10);
    // The action manager let go of the node: the test's reference is the last.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    EXPECT_TRUE(childDestroyed);
}

// RemoveSelf's flag is the cleanup of the removal: without it the node keeps its other actions, paused while
// it is out of the scene, and they go on when it is added to a running parent again.
TEST_F(InstantActionTest, RemoveSelfWithoutCleanupKeepsTheNodesActionsForItsReturn) {
    const struct {
        bool cleanup;
        bool kept;
        float x;
    } cases[] = {{true, false, 0}, {false, true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cleanup ? "with cleanup" : "without cleanup");
        Node* node = child();
        node->retain();
        node->runAction(MoveBy::create(2, Vec2(10, 0)))->setTag(3);
        node->runAction(RemoveSelf::create(c.cleanup));
        step(0);
        ASSERT_EQ(node->getParent(), nullptr);
        step(1);
        EXPECT_EQ(node->getPosition().x, 0) << "nothing moves out of the scene";
        parent->addChild(node);
        step(1);
        EXPECT_EQ(node->getActionByTag(3) != nullptr, c.kept);
        EXPECT_EQ(node->getPosition().x, c.x);
        node->removeFromParent();
        node->release();
    }
}

// Callbacks inside sequences that stop or remove their own node while the sequence is being stepped.
struct SelfStoppingCase {
    const char* name;
    std::function<Action*(Node* node, int* callsAfter)> make;
    int expectedCallsAfter;
};

class SelfStoppingSequenceTest : public InstantActionTest,
                                 public ::testing::WithParamInterface<SelfStoppingCase> {};

TEST_P(SelfStoppingSequenceTest, NodeAndSequenceStayAliveUntilTheStepReturns) {
    Node* node = child();
    int callsAfter = 0;
    node->runAction(GetParam().make(node, &callsAfter));
    step(0);
    step(1);
    step(1);
    EXPECT_EQ(callsAfter, GetParam().expectedCallsAfter);
    // Every case ends with the node gone from its parent or its actions stopped; either way nothing holds
    // it but the parent.
    parent->removeAllChildren();
    EXPECT_TRUE(childDestroyed);
}

const SelfStoppingCase kSelfStoppingCases[] = {
    {"StopAllInFront",
     [](Node* node, int* after) -> Action* {
         return Sequence::create(CallFunc::create([node] { node->stopAllActions(); }),
                                 CallFunc::create([after] { ++*after; }), MoveBy::create(1, Vec2(1, 0)));
     },
     1},
    {"RemoveFromParentThenCall",
     [](Node* node, int* after) -> Action* {
         return Sequence::create(
             MoveBy::create(1, Vec2(1, 0)),
             CallFunc::create([node] { node->removeFromParentAndCleanup(true); }),
             CallFuncN::create([after](Node* n) { *after += n->getParent() == nullptr; }));
     },
     1},
    {"RemoveSelfInTheMiddle",
     [](Node*, int* after) -> Action* {
         return Sequence::create(RemoveSelf::create(true), CallFunc::create([after] { ++*after; }),
                                 DelayTime::create(1), CallFunc::create([after] { ++*after; }));
     },
     1},
    {"RepeatedStopAll",
     [](Node* node, int* after) -> Action* {
         return RepeatForever::create(
             Sequence::create(DelayTime::create(0.5f), CallFunc::create([node, after] {
                                  ++*after;
                                  node->stopAllActions();
                              })));
     },
     // The repeat finishes its own step after its part stopped everything: the overshoot runs once more.
     2},
    {"StopAllThenRunAgain",
     [](Node* node, int* after) -> Action* {
         return Sequence::create(CallFunc::create([node, after] {
             node->stopAllActions();
             node->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([after] { ++*after; })));
         }));
     },
     1},
};

INSTANTIATE_TEST_SUITE_P(Cases, SelfStoppingSequenceTest, ::testing::ValuesIn(kSelfStoppingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
