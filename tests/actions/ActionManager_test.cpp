/*
 * Steps an ActionManager by hand through update() and checks which actions run, in what order, and
 * when actions and their targets are freed. Probe actions append each event to the fixture's log,
 * so a test compares the whole sequence, including the moment of destruction, with an expected
 * list. Tests that care about a node's lifetime use a TrackedNode and drop their own reference,
 * which leaves the manager to keep the node alive. Callbacks on the probes let an action change
 * the manager from inside its own step or stop.
 */
#include "actions/ActionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;

using fern_test::TrackedNode;

namespace {

// Done after a number of steps; records what the manager does to it in a shared log.
class ProbeAction : public FiniteTimeAction {
public:
    ProbeAction(std::string name, std::vector<std::string>* log, int stepsToFinish = 1000)
        : _name(std::move(name)), _log(log), _stepsToFinish(stepsToFinish) {}
    // Logging from the destructor makes the moment of release visible, so a test can tell whether
    // an action was freed during a callback or after it.
    ~ProbeAction() override { _log->push_back(_name + " destroyed"); }

    bool isDone() const override { return steps >= _stepsToFinish; }
    void step(float dt) override {
        // The counter goes up before onStep runs, so a callback sees 1 during the first step.
        ++steps;
        elapsed += dt;
        _log->push_back(_name + " step");
        if (onStep) onStep(this);
        // Still in use after the callback: it must not have been freed.
        _log->push_back(_name + " stepped " + std::to_string(steps));
    }
    void stop() override {
        _log->push_back(_name + " stop");
        // The base class clears the target here, so an onStop callback finds getTarget() null and
        // has to capture the target it needs.
        Action::stop();
        if (onStop) onStop(this);
    }

    int steps = 0;
    float elapsed = 0;
    std::function<void(ProbeAction*)> onStep, onStop;

private:
    std::string _name;
    std::vector<std::string>* _log;
    int _stepsToFinish;
};

class ActionManagerTest : public ::testing::Test {
protected:
    ~ActionManagerTest() override {
        // Releasing the manager destroys the actions it still holds, and these write to the log.
        // That works because members such as log outlive the destructor's body.
        manager->release();
        for (Node* node : nodes) node->release();
    }

    Node* node() {
        // The fixture keeps this reference until its destructor, so these nodes stay valid however
        // the manager treats them.
        nodes.push_back(new Node);
        return nodes.back();
    }
    // The manager holds the only reference.
    ProbeAction* run(const std::string& name, Node* target, int stepsToFinish = 1000, bool paused = false) {
        // The new action starts with one reference and the manager takes its own, so the release
        // below hands ownership over. The returned pointer is borrowed and dangles once the
        // manager drops the action.
        auto* action = new ProbeAction(name, &log, stepsToFinish);
        manager->addAction(action, target, paused);
        action->release();
        return action;
    }
    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    ActionManager* manager = new ActionManager;
    std::vector<Node*> nodes;
    std::vector<std::string> log;
};

// With two steps to finish, the second update must step, stop and free the action in that order,
// and let the target go as well.
TEST_F(ActionManagerTest, FinishedActionIsStoppedThenReleasedAndItsTargetLetGo) {
    bool nodeDestroyed = false;
    Node* target = new TrackedNode(&nodeDestroyed);
    ProbeAction* action = run("a", target, 2);
    EXPECT_EQ(action->getTarget(), target);
    EXPECT_EQ(action->getStartTarget(), target);
    // The parent lets go; the running action keeps the node alive.
    target->release();
    EXPECT_FALSE(nodeDestroyed);

    manager->update(0.5f);
    manager->update(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"a step", "a stepped 1", "a step", "a stepped 2", "a stop",
                                             "a destroyed"}));
    EXPECT_TRUE(nodeDestroyed);
}

TEST_F(ActionManagerTest, PausedTargetKeepsItsProgressUntilResumed) {
    Node* target = node();
    ProbeAction* action = run("a", target, 1000, true);
    manager->update(1.0f);
    EXPECT_EQ(action->steps, 0);

    manager->resumeTarget(target);
    manager->update(1.0f);
    // Pausing before the second action is added shows that its paused argument of false does not
    // wake a target the manager already knows.
    manager->pauseTarget(target);
    // An existing target keeps its own paused state.
    ProbeAction* second = run("b", target, 1000, false);
    manager->update(1.0f);
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(second->steps, 0);

    manager->resumeTarget(target);
    manager->update(0.5f);
    EXPECT_EQ(action->steps, 2);
    // Time spent paused is not made up later: the two updates that reached the action add 1.0 and
    // 0.5, while the paused ones add nothing.
    EXPECT_FLOAT_EQ(action->elapsed, 1.5f);
    EXPECT_EQ(second->steps, 1);
}

TEST_F(ActionManagerTest, RemovalsDoNotStopAndTagsMatchTheFirstAction) {
    Node* target = node();
    ProbeAction* first = run("first", target);
    ProbeAction* second = run("second", target);
    ProbeAction* other = run("other", target);
    // Two actions share tag 7 so that lookup and removal have to choose; the one added first wins.
    first->setTag(7);
    second->setTag(7);
    other->setTag(3);

    EXPECT_EQ(manager->getActionByTag(7, target), first);
    EXPECT_EQ(manager->getActionByTag(9, target), nullptr);
    manager->removeActionByTag(7, target);
    EXPECT_EQ(manager->getActionByTag(7, target), second);

    // Removal by tag also requires the start target; lookup by tag does not.
    second->setStartTarget(node());
    manager->removeActionByTag(7, target);
    EXPECT_EQ(manager->getActionByTag(7, target), second);
    second->setStartTarget(target);

    // The four calls from here cover an ordinary removal, two null arguments and a node the
    // manager has never seen. The last three must leave the remaining action alone.
    manager->removeAction(other);
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    manager->removeAllActionsFromTarget(node());
    manager->update(0.1f);
    // A removed action goes straight to destruction without a stop entry, and the survivor still
    // gets its step in the next update.
    EXPECT_EQ(log, (std::vector<std::string>{"first destroyed", "other destroyed", "second step",
                                             "second stepped 1"}));
    EXPECT_FALSE(logged("second stop"));
}

TEST_F(ActionManagerTest, ActionRemovingItselfDuringItsStepOutlivesTheStepAndTheOthersStillRun) {
    Node* target = node();
    run("before", target);
    ProbeAction* self = run("self", target);
    run("after", target);
    self->onStep = [this](ProbeAction* action) { manager->removeAction(action); };

    manager->update(0.1f);
    // The order is the point: the action is freed after its step has returned, and the action
    // behind it is neither skipped nor stepped twice.
    EXPECT_EQ(log, (std::vector<std::string>{"before step", "before stepped 1", "self step", "self stepped 1",
                                             "self destroyed", "after step", "after stepped 1"}));
}

TEST_F(ActionManagerTest, ActionRemovingAllOfItsTargetsActionsIsNotStoppedAndTheTargetGoesAfterTheStep) {
    bool nodeDestroyed = false;
    Node* target = new TrackedNode(&nodeDestroyed);
    run("before", target);
    ProbeAction* self = run("self", target);
    run("after", target);
    target->release();
    // Clearing the target from inside a step removes the action being stepped too. The other two
    // can go at once, but this one and the target must last until the step returns.
    self->onStep = [&](ProbeAction* action) {
        manager->removeAllActionsFromTarget(action->getTarget());
        EXPECT_FALSE(nodeDestroyed);
    };

    manager->update(0.1f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"before step", "before stepped 1", "self step", "after destroyed",
                                        "before destroyed", "self stepped 1", "self destroyed"}));
    EXPECT_TRUE(nodeDestroyed);
}

// A finished action whose stop takes its target's actions away is still released once, with its target.
TEST_F(ActionManagerTest, FinishedActionRemovingItselfFromItsStopIsReleased) {
    bool nodeDestroyed = false;
    Node* target = new TrackedNode(&nodeDestroyed);
    ProbeAction* action = run("a", target, 1);
    target->release();
    // The callback captures target because the action's own pointer has already been cleared. The
    // action's removal here must not lead to a second release when the manager finishes with it.
    action->onStop = [&](ProbeAction*) { manager->removeAllActionsFromTarget(target); };

    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a step", "a stepped 1", "a stop", "a destroyed"}));
    EXPECT_TRUE(nodeDestroyed);
}

TEST_F(ActionManagerTest, ActionMayClearAnotherTargetOrAddToItsOwn) {
    Node* first = node();
    Node* second = node();
    ProbeAction* adder = run("adder", first);
    run("victim", second);
    adder->onStep = [&](ProbeAction* action) {
        manager->removeAllActionsFromTarget(second);
        // The guard adds a single action, on the first step. An action added to the target being
        // stepped gets its own step within the same update.
        if (action->steps == 1) run("added", action->getTarget());
    };

    manager->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"adder step", "victim destroyed", "adder stepped 1",
                                             "added step", "added stepped 1"}));
    // -1 is the tag an action has by default, so this lookup would find any untagged action left
    // on the node.
    EXPECT_EQ(manager->getActionByTag(-1, second), nullptr);
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesActionsAndTargets) {
    bool nodeDestroyed = false;
    Node* target = new TrackedNode(&nodeDestroyed);
    run("a", target);
    target->release();
    manager->release();
    // The fixture's destructor releases the manager, so it needs a live one to replace the one
    // just destroyed.
    manager = new ActionManager;
    EXPECT_TRUE(logged("a destroyed"));
    EXPECT_FALSE(logged("a stop"));
    EXPECT_TRUE(nodeDestroyed);
}

class PlainAction : public Action {
public:
    PlainAction() = default;
};

TEST(Action, BaseBehaviourAndDescription) {
    // Both objects live on the stack, so nothing here may release them to zero.
    PlainAction action;
    Node target;
    EXPECT_EQ(action.getTag(), -1);
    EXPECT_TRUE(action.isDone());
    EXPECT_EQ(action.clone(), nullptr);
    EXPECT_EQ(action.reverse(), nullptr);

    action.startWithTarget(&target);
    action.stop();
    // Stopping clears the current target but keeps the start target.
    EXPECT_EQ(action.getTarget(), nullptr);
    EXPECT_EQ(action.getStartTarget(), &target);

    action.setTag(7);
    EXPECT_EQ(action.getDescription(), "<Action | Tag = 7>");
}

}  // namespace
