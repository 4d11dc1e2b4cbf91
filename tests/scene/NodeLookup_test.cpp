/*
 * Builds small node trees and checks what pattern lookup, cascaded opacity and colour, user
 * objects, program states, touch conversion and camera masks give back. One fixture grows the same
 * named tree for each lookup test and turns a search into an ordered list of names; another links
 * three nodes and sets their values from the top down. An owning handle keeps a tree's top node
 * and the tree keeps the nodes below it, so raw child pointers stay usable while the top is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Touch.h"
#include "base/Types.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::Owned;

namespace {

using Names = std::vector<std::string>;

// The creator's reference is given up once the parent has taken its own, so the returned pointer
// is borrowed and lasts as long as the child stays in the tree. Releasing before addChild would
// destroy the node.
Node* addNamed(Node* parent, const std::string& name) {
    auto* child = new Node();
    parent->addChild(child, 0, name);
    child->release();
    return child;
}

// root
//   enemy1
//     enemy2
//       enemy3
//   hero
//     enemy5
//     enemy7
//   enemy4
//   (unnamed)
//     enemy6
class NodeLookup : public ::testing::Test {
protected:
    // Siblings are added in the order the expected lists rely on: enemy1, hero, enemy4, then the
    // unnamed node. root is set by its member initializer, which runs before this body.
    NodeLookup() {
        Node* enemy1 = addNamed(root.get(), "enemy1");
        addNamed(addNamed(enemy1, "enemy2"), "enemy3");
        Node* hero = addNamed(root.get(), "hero");
        addNamed(hero, "enemy5");
        addNamed(hero, "enemy7");
        addNamed(root.get(), "enemy4");
        addNamed(addNamed(root.get(), ""), "enemy6");
    }

    // Searches from root and lists the matches in the order the callback sees them. Returning
    // false keeps the search going; true would cut the list short after the first match.
    Names found(const std::string& pattern) {
        Names names;
        root->enumerateChildren(pattern, [&](Node* node) {
            names.push_back(node->getName());
            return false;
        });
        return names;
    }

    Owned<Node> root = makeOwned<Node>();
};

// A recursive search finishes one child's subtree before the next one's: after enemy1 and enemy4
// come enemy2 and enemy3 from under enemy1, then hero's enemy5 and enemy7. With a parent step,
// enemy1 and hero first serve as parents and give enemy2, enemy5 and enemy7; the search then goes
// down into enemy1, where enemy2 is the parent of enemy3.
TEST_F(NodeLookup, PatternsFindTheirNodesInSearchOrder) {
    struct Case {
        const char* pattern;
        // Order and number count as well as the names, so a node reported twice would fail the
        // case.
        Names expected;
    };
    const Case cases[] = {
        {"enemy[0-9]", {"enemy1", "enemy4"}},
        // Each node's children are tried before its grandchildren.
        {"//enemy[0-9]", {"enemy1", "enemy4", "enemy2", "enemy3", "enemy5", "enemy7", "enemy6"}},
        {"hero/enemy[0-9]", {"enemy5", "enemy7"}},
        {"enemy", {}},
        {".*", {"enemy1", "hero", "enemy4", ""}},
        // The parent step stands for any child with an alphanumeric name, so an unnamed one is passed by.
        {"enemy5/..", {"enemy5"}},
        {"enemy6/..", {}},
        {"//enemy[0-9]/..", {"enemy2", "enemy5", "enemy7", "enemy3"}},
        // Too short to be a recursive search: a plain pattern with an empty first segment.
        {"//", {}},
        // Each segment is a whole expression: alternation, groups, counts, classes and anchors.
        {"hero|enemy4", {"hero", "enemy4"}},
        {"(enemy|hero)[14]?", {"enemy1", "hero", "enemy4"}},
        {"[[:alpha:]]+", {"hero"}},
        {"\\w+\\d", {"enemy1", "enemy4"}},
        {"e.{4}[^1]", {"enemy4"}},
        {"^h.*?o$", {"hero"}},
        {".{0}", {""}},
        {"(h)ero/enemy[^5]", {"enemy7"}},
        {"//(enemy)[2-6]", {"enemy4", "enemy2", "enemy3", "enemy5", "enemy6"}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.pattern), c.expected) << c.pattern;
}

// Seven nodes match this pattern, so a single call shows that the stop holds for the whole
// recursive search.
TEST_F(NodeLookup, CallbackReturningTrueEndsTheSearch) {
    int calls = 0;
    root->enumerateChildren("//enemy[0-9]", [&](Node*) {
        ++calls;
        return true;
    });
    EXPECT_EQ(calls, 1);
}

// The patterns have an unclosed class, an unclosed group and a star with nothing to repeat. In the
// last two the broken segment follows one that is valid by itself.
TEST_F(NodeLookup, InvalidExpressionFindsNothingInsteadOfEndingTheProcess) {
    EXPECT_EQ(found("enemy[0-9"), Names{});
    EXPECT_EQ(found("//hero/(enemy"), Names{});
    EXPECT_EQ(found("hero/*"), Names{});
}

// Each case needs both an empty result and a message on standard output. 2147483648 is one more
// than a signed 32-bit integer holds, 1000 * 1000 and 100 * 100 * 100 both make a million rounds,
// and sixteen choices for each of six letters make 16^6 = 16,777,216 paths.
TEST_F(NodeLookup, PatternsBeyondTheMatchersBoundsFindNothingAndSaySo) {
    struct Case {
        std::string pattern;
        const char* logged;
    };
    const Case cases[] = {
        {std::string(300, '(') + std::string(300, ')'), "is not a valid expression"},
        // Counts past what a repetition's integer holds.
        {"a{2147483648}", "is not a valid expression (repetition count too large)"},
        {"hero/a{1,99999999999999999999}", "is not a valid expression (repetition count too large)"},
        // A million rounds of nested counts.
        {"(?:(?:){1000}){1000}", "ran out of its budget"},
        {"//(?:(?:a?){1000}){1000}", "ran out of its budget"},
        {"hero/(?:(?:(?:){100}){100}){100}", "ran out of its budget"},
        // Sixteen ways to take each letter of a six-letter name, all tried before the x is missed.
        {"(?:\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w|\\w)*x", "ran out of its budget"},
    };
    for (const Case& c : cases) {
        Names names;
        // Only one capture can run at a time, so it starts just before the search and is closed
        // before the checks, whose own failure output then reaches the console.
        testing::internal::CaptureStdout();
        names = found(c.pattern);
        const std::string output = testing::internal::GetCapturedStdout();
        // Cut to 40 characters, since the first pattern is 600 parentheses long.
        EXPECT_EQ(names, Names{}) << c.pattern.substr(0, 40);
        EXPECT_NE(output.find(c.logged), std::string::npos) << c.pattern.substr(0, 40) << ": " << output;
    }

    // A long name is found by a repeated class, and by a repeated group as well.
    const std::string longName(100000, 'x');
    addNamed(root.get(), longName);
    // Root's four children from the fixture plus the long one.
    EXPECT_EQ(found(".*").size(), 5u);
    EXPECT_EQ(found("x+"), Names{longName});
    // A hundred thousand rounds of the group have to fit the budget that the patterns above
    // exhaust.
    EXPECT_EQ(found("(x|y)+"), Names{longName});
}

// Counts the times a drawing class would refresh its vertices.
class ColorCountingNode : public Node {
public:
    void updateColor() override { ++colorUpdates; }
    int colorUpdates = 0;
};

// grandparent (cascading) > parent (cascading) > child
class Cascade : public ::testing::Test {
protected:
    // Each release follows the addChild that takes the node over; the other way round it would
    // destroy the node. The parent's cascade flags are switched on with the child already linked,
    // and the values follow from the top down.
    Cascade() {
        grandparent->setCascadeOpacityEnabled(true);
        grandparent->setCascadeColorEnabled(true);
        grandparent->addChild(parent);
        parent->release();
        parent->addChild(child);
        child->release();
        parent->setCascadeOpacityEnabled(true);
        parent->setCascadeColorEnabled(true);
        grandparent->setOpacity(128);
        grandparent->setColor(Color3B(128, 255, 0));
        parent->setOpacity(128);
        parent->setColor(Color3B(255, 100, 50));
        child->setOpacity(200);
        child->setColor(Color3B(200, 200, 200));
    }

    Owned<Node> grandparent = makeOwned<Node>();
    ColorCountingNode* parent = new ColorCountingNode();
    Node* child = new Node();
};

TEST_F(Cascade, DisplayedValuesAreTruncatedProductsDownTheTree) {
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);  // 128 * 128 / 255 = 64.25
    EXPECT_EQ(child->getDisplayedOpacity(), 50);   // 200 * 64 / 255 = 50.2
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 100, 0));
    // Each channel is scaled by the parent's displayed colour, not its real one: 200 * 128 / 255 =
    // 100.4, 200 * 100 / 255 = 78.4, and 200 * 0 = 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 78, 0));
    EXPECT_EQ(child->getOpacity(), 200);
    EXPECT_EQ(child->getColor(), Color3B(200, 200, 200));

    // The parent now displays its full 128, and the change has to travel two levels down to the
    // child.
    grandparent->setOpacity(255);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);  // 200 * 128 / 255 = 100.4
}

TEST_F(Cascade, DisablingOpacityResetsTheNodeToItsRealOpacityWithoutARefresh) {
    // The fixture's setters may have raised the counter already, so only the difference is
    // checked.
    int refreshesBefore = parent->colorUpdates;
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(parent->colorUpdates, refreshesBefore);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
}

TEST_F(Cascade, DisablingColourLeavesTheNodesOwnDisplayedColour) {
    parent->setCascadeColorEnabled(false);
    // Unlike opacity, the displayed colour does not return to the node's real (255, 100, 50); the
    // child alone goes back to its own colour.
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 100, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(200, 200, 200));
}

// The new child sets no opacity or colour itself, so adding it must be enough to bring in the
// parent's displayed values.
TEST_F(Cascade, AddedChildTakesTheCascadedValues) {
    auto* late = new Node();
    parent->addChild(late);
    late->release();
    EXPECT_EQ(late->getDisplayedOpacity(), 64);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 100, 0));
}

TEST(NodeState, UserObjectIsRetainedUntilReplacedOrTheNodeGoes) {
    auto* node = new Node();
    auto first = makeOwned<Node>();
    auto second = makeOwned<Node>();
    node->setUserObject(first.get());
    // Setting the same object again must not add a reference: one belongs to the handle and one to
    // the node.
    node->setUserObject(first.get());
    EXPECT_EQ(first->getReferenceCount(), 2u);
    node->setUserObject(second.get());
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(node->getUserObject(), second.get());
    // This drops the node's sole reference, and its destructor has to let go of the second object.
    node->release();
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

TEST(NodeState, ProgramStateIsRetainedAndBoundAndAProgramGivesItsSharedState) {
    auto program = makeOwned<GLProgram>();
    auto a = makeOwned<Node>();
    auto b = makeOwned<Node>();
    EXPECT_EQ(a->getGLProgram(), nullptr);
    a->setGLProgram(program.get());
    b->setGLProgram(program.get());
    ASSERT_NE(a->getGLProgramState(), nullptr);
    EXPECT_EQ(a->getGLProgramState(), b->getGLProgramState());
    EXPECT_EQ(a->getGLProgram(), program.get());
    // Both nodes share one state, and its binding names the node that was set last.
    EXPECT_EQ(a->getGLProgramState()->getNodeBinding(), b.get());

    auto own = makeOwned<GLProgramState>();
    own->init(program.get());
    a->setGLProgramState(own.get());
    EXPECT_EQ(own->getReferenceCount(), 2u);
    EXPECT_EQ(own->getNodeBinding(), a.get());
    a->setGLProgram(program.get());  // the current state already uses it: kept
    EXPECT_EQ(a->getGLProgramState(), own.get());
    a->setGLProgramState(nullptr);
    EXPECT_EQ(own->getReferenceCount(), 1u);
}

TEST(NodeState, TouchIsConvertedIntoTheNodesSpace) {
    auto node = makeOwned<Node>();
    node->setPosition(10, 20);
    auto touch = makeOwned<Touch>();
    touch->setTouchInfo(0, 15, 27);
    // Without a GL view the touch is already in world coordinates.
    Vec2 local = node->convertTouchToNodeSpace(touch.get());
    EXPECT_FLOAT_EQ(local.x, 5);
    EXPECT_FLOAT_EQ(local.y, 7);
}

TEST(NodeState, CameraMaskReachesDescendantsOnlyWhenAsked) {
    auto root = makeOwned<Node>();
    Node* child = addNamed(root.get(), "child");
    Node* grandchild = addNamed(child, "grandchild");
    root->setCameraMask(4);
    EXPECT_EQ(grandchild->getCameraMask(), 4);
    // With false the new mask stops at root, so the child keeps the 4 from the call before.
    root->setCameraMask(2, false);
    EXPECT_EQ(root->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 4);
}

}  // namespace
