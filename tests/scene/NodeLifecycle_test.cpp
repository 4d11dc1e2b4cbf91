/*
 * Checks how a node works with the services that drive it: scheduler, action manager, event
 * dispatcher and components. Counting helpers record each step, tick and update, and the fixture
 * plays frames by stepping the director's scheduler by hand, so the expected counts are exact.
 * Much depends on the running state: work registered on a node that has not entered waits, leaving
 * pauses it, and cleanup removes it for good. An action in the manager also keeps its node alive,
 * so tests that leave one there must clean up or end the director.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "base/Component.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::Owned;

namespace {

using Log = std::vector<std::string>;

// Never finishes; counts its steps.
class CountingAction : public FiniteTimeAction {
public:
    // Keeps the action in its manager until a test takes it out, so the step count depends on the
    // frames alone.
    bool isDone() const override { return false; }
    void step(float) override { ++steps; }

    int steps = 0;
};

// Counts its per-frame updates and the ticks of its timer.
class TickingNode : public Node {
public:
    void update(float delta) override {
        ++updates;
        lastDelta = delta;
        // The base update has to run too, as the node's components get their frames through it.
        Node::update(delta);
    }
    void tick(float) { ++ticks; }
    // The cast to the base selector type holds only if the timer's target really is a TickingNode.
    // Scheduling and unscheduling both use this function, so they name the same timer.
    static ScheduleSelector tickSelector() { return static_cast<ScheduleSelector>(&TickingNode::tick); }

    int updates = 0;
    int ticks = 0;
    float lastDelta = 0;
};

// Writes to a log owned by the test, which is declared before the node so that it outlives the
// component.
class CountingComponent : public Component {
public:
    CountingComponent(const std::string& name, Log* log) : _log(log) { setName(name); }

    void update(float) override { ++updates; }
    void onEnter() override { _log->push_back(getName() + " enter"); }
    void onExit() override { _log->push_back(getName() + " exit"); }

    int updates = 0;

private:
    Log* _log;
};

// Steps the director's scheduler, which steps its action manager first.
class NodeServices : public ::testing::Test {
protected:
    void frames(int count, float dt = 1 / 60.0f) {
        for (int i = 0; i < count; ++i) scheduler->update(dt);
    }

    // Taken when the fixture is built. A test that ends the director must step the next director's
    // scheduler itself, since frames() would still step this one.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
};

TEST_F(NodeServices, NodesShareTheDirectorsServices) {
    auto node = makeOwned<Node>();
    Director* director = Director::getInstance();
    EXPECT_EQ(node->getScheduler(), director->getScheduler());
    EXPECT_EQ(node->getActionManager(), director->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), director->getEventDispatcher());
    EXPECT_EQ(node->getDescription(), "<Node | Tag = -1>");
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 7>");
}

TEST_F(NodeServices, EnterAndExitOrderCallbacksComponentsChildrenAndRunning) {
    Log log;
    auto parent = makeOwned<Node>();
    auto* child = new Node();
    parent->addChild(child);
    child->release();
    auto* component = new CountingComponent("component", &log);
    parent->addComponent(component);
    component->release();

    // Reads the running flag at the moment a callback fires. The enter and exit callbacks of both
    // nodes report on the parent, which shows where in the sequence its flag changes.
    auto state = [](const char* who, Node* node) {
        return std::string(who) + (node->isRunning() ? " running" : " stopped");
    };
    Node* p = parent.get();
    parent->setOnEnterCallback([&] { log.push_back("parent enter, " + state("parent", p)); });
    child->setOnEnterCallback([&] { log.push_back("child enter, " + state("parent", p)); });
    parent->setOnEnterTransitionDidFinishCallback([&] { log.push_back("parent entered"); });
    child->setOnEnterTransitionDidFinishCallback([&] { log.push_back("child entered"); });
    parent->setOnExitTransitionDidStartCallback([&] { log.push_back("parent exiting"); });
    child->setOnExitTransitionDidStartCallback([&] { log.push_back("child exiting"); });
    parent->setOnExitCallback([&] { log.push_back("parent exit, " + state("parent", p)); });
    child->setOnExitCallback([&] { log.push_back("child exit, " + state("parent", p)); });

    // Both ways go through the node's own callback, its components and then its children. Entering
    // sets the flag after the children; exiting clears it before them.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->onExitTransitionDidStart();
    parent->onExit();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());

    // A parent starts running after its children entered and stops before they exit.
    EXPECT_EQ(log, (Log{"parent enter, parent stopped", "component enter", "child enter, parent stopped",
                        "parent entered", "child entered", "parent exiting", "child exiting",
                        "parent exit, parent running", "component exit", "child exit, parent stopped"}));
}

// The parent is not running yet while its children enter, so adding late does not enter it. It is
// the parent's own walk over its children that must reach the new entry, in a list that grew
// during the walk.
TEST_F(NodeServices, ChildAddedDuringEnterIsEnteredToo) {
    auto parent = makeOwned<Node>();
    auto* late = new Node();
    auto* first = new Node();
    first->setOnEnterCallback([&] { parent->addChild(late); });
    parent->addChild(first);
    first->release();
    parent->onEnter();
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    late->release();
    parent->onExit();
}

TEST_F(NodeServices, ScheduleUpdateRunsThroughTheSchedulerOnlyWhileRunning) {
    auto node = makeOwned<TickingNode>();
    node->scheduleUpdate();
    frames(2);
    EXPECT_EQ(node->updates, 0);  // registered paused: the node is not running

    node->onEnter();
    // A single step with an unusual delta shows that the value reaches update() unchanged.
    scheduler->update(0.25f);
    EXPECT_EQ(node->updates, 1);
    EXPECT_FLOAT_EQ(node->lastDelta, 0.25f);

    node->unschedule(nullptr);  // nothing happens
    // The node is still running here, so only the removed entry can explain why two more frames
    // add nothing.
    node->unscheduleUpdate();
    frames(2);
    EXPECT_EQ(node->updates, 1);
    node->onExit();
}

TEST_F(NodeServices, TimersFireAtTheirIntervalAndStopWhenUnscheduled) {
    auto node = makeOwned<TickingNode>();
    node->onEnter();
    node->schedule(TickingNode::tickSelector(), 0.5f);
    // Frame 1 arms the timer, frames 2 and 3 add up to 0.5 for the first tick, and frames 4 and 5
    // give the second.
    frames(5, 0.25f);  // the first step only arms the timer
    EXPECT_EQ(node->ticks, 2);
    node->unschedule(TickingNode::tickSelector());
    // Another full second would bring two more ticks if the timer were still there.
    frames(4, 0.25f);
    EXPECT_EQ(node->ticks, 2);
    node->onExit();
}

TEST_F(NodeServices, RunActionStartsPausedUntilTheNodeEnters) {
    auto node = makeOwned<Node>();
    auto* action = new CountingAction();
    action->setTag(3);
    EXPECT_EQ(node->runAction(action), action);
    // From here on the manager's reference keeps the action alive, and the raw pointer is
    // borrowed.
    action->release();
    frames(2);
    EXPECT_EQ(action->steps, 0);
    EXPECT_EQ(node->getActionByTag(3), action);

    node->onEnter();
    frames(2);
    EXPECT_EQ(action->steps, 2);
    // This may free the action, so it must not be read afterwards.
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    node->onExit();
}

// A running child with one action and one timer; the tests take it out of its parent and put it back.
class DetachedChild : public NodeServices {
protected:
    DetachedChild() {
        // The parent enters first, so the child runs as soon as it is added and its action and
        // timer start unpaused.
        parent->onEnter();
        parent->addChild(child.get());
        action = new CountingAction();
        child->runAction(action);
        action->release();
        // Without an interval the timer ticks every frame once armed. Two frames therefore give
        // two action steps but only one tick, the counts the tests start from.
        child->schedule(TickingNode::tickSelector());
        frames(2);  // the first step only arms the timer
    }
    // The action manager holds the child while its action runs: the action goes with the test.
    ~DetachedChild() override {
        parent->onExit();
        // Cleanup reaches the child through its parent, so each test has to end with the child
        // back in place.
        parent->cleanup();
    }

    Owned<Node> parent = makeOwned<Node>();
    Owned<TickingNode> child = makeOwned<TickingNode>();
    CountingAction* action = nullptr;  // owned by the action manager while it runs
};

TEST_F(DetachedChild, RemovedWithCleanupAndAddedAgainRunsNeitherItsOldActionNorItsOldTimer) {
    ASSERT_EQ(action->steps, 2);
    ASSERT_EQ(child->ticks, 1);
    action->retain();  // to read it after the manager lets go
    // Cleanup takes the action and the timer out for good. Adding the child again makes it run,
    // but there is nothing left to resume.
    parent->removeChild(child.get(), true);
    parent->addChild(child.get());
    frames(3);
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(child->ticks, 1);
    EXPECT_EQ(child->getActionByTag(-1), nullptr);
    action->release();
}

// Leaving without cleanup only pauses. The two frames after the return add two steps and two
// ticks, so the timer carries on without being armed again.
TEST_F(DetachedChild, RemovedWithoutCleanupPausesAndAddedAgainResumes) {
    parent->removeChild(child.get(), false);
    frames(2);
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(child->ticks, 1);
    parent->addChild(child.get());
    frames(2);
    EXPECT_EQ(action->steps, 4);
    EXPECT_EQ(child->ticks, 3);
}

TEST_F(DetachedChild, CleanupReachesGrandchildren) {
    auto* grandchild = new TickingNode();
    child->addChild(grandchild);
    grandchild->release();
    // The grandchild is already running, as it was added to a running child, so its update is live
    // in the very next frame.
    grandchild->scheduleUpdate();
    frames(1);
    ASSERT_EQ(grandchild->updates, 1);
    // If cleanup stopped at the child, the grandchild's update would resume with it and the count
    // would reach 3.
    parent->removeChild(child.get(), true);
    parent->addChild(child.get());
    frames(2);
    EXPECT_EQ(grandchild->updates, 1);
}

TEST_F(NodeServices, PauseStopsActionsTimersUpdateAndListenersAndResumeRestartsThem) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher is shared and delivers nothing while disabled, so the test switches it on
    // rather than rely on the state it finds.
    dispatcher->setEnabled(true);
    auto node = makeOwned<TickingNode>();
    node->onEnter();
    auto* action = new CountingAction();
    node->runAction(action);
    action->release();
    node->schedule(TickingNode::tickSelector());
    node->scheduleUpdate();
    int heard = 0;
    auto* listener = EventListenerCustom::create("ping", [&](EventCustom*) { ++heard; });
    // Tying the listener to the node is what lets the node's pause and resume apply to it.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node.get());
    EventCustom ping("ping");

    // One frame and one event; the counts are those of the action, the timer, the update and the listener.
    auto frameAndPing = [&] {
        frames(1);
        dispatcher->dispatchEvent(&ping);
        return std::vector<int>{action->steps, node->ticks, node->updates, heard};
    };
    frames(1);  // arms the timer
    // The arming frame already counted for the action and the update. The ticks and heard events
    // are still 0, so all four now start level.
    action->steps = node->updates = 0;
    EXPECT_EQ(frameAndPing(), (std::vector<int>{1, 1, 1, 1}));

    node->pause();
    EXPECT_EQ(frameAndPing(), (std::vector<int>{1, 1, 1, 1}));

    // Each count goes up by exactly one: nothing missed during the pause is made up for, and the
    // timer needs no new arming frame.
    node->resume();
    EXPECT_EQ(frameAndPing(), (std::vector<int>{2, 2, 2, 2}));

    // Leaving silences the listener just as a pause does, so this event is not heard.
    node->onExit();
    dispatcher->dispatchEvent(&ping);
    EXPECT_EQ(heard, 2);
    node->cleanup();  // the action manager holds the node while its action runs
}

TEST_F(NodeServices, DestroyedNodeTakesItsListenersTimersAndActionsWithIt) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    int heard = 0;
    auto* node = new TickingNode();
    node->onEnter();
    node->scheduleUpdate();
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ping", [&](EventCustom*) { ++heard; }), node);
    node->onExit();
    // Neither the update entry nor the listener holds the node, so this is its last reference. Its
    // destruction must take both out, or the event and the frame below would reach freed memory.
    node->release();

    EventCustom ping("ping");
    dispatcher->dispatchEvent(&ping);
    frames(1);  // would call update on a freed node under the sanitizer
    EXPECT_EQ(heard, 0);
}

// A node kept past its director's end keeps that director's services alive, but nothing drives them. Under
// the next director it works with that director's: its update, timers, actions and listeners run there.
TEST_F(NodeServices, ANodeKeptPastItsDirectorsEndWorksUnderTheNextOne) {
    auto node = makeOwned<TickingNode>();
    Director* ended = Director::getInstance();
    // end() alone is not enough: the main loop has to run once more to carry it out. After that,
    // getInstance() gives a new director.
    ended->end();
    ended->mainLoop();

    Director* next = Director::getInstance();
    next->getEventDispatcher()->setEnabled(true);
    node->onEnter();
    node->scheduleUpdate();
    auto* action = new CountingAction();
    node->runAction(action);
    action->release();
    int heard = 0;
    // Registers through the node's own getter, so the event sent by the next director arrives only
    // if the node has moved over to that director's dispatcher.
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ping", [&](EventCustom*) { ++heard; }), node.get());
    EXPECT_EQ(node->getScheduler(), next->getScheduler());
    EXPECT_EQ(node->getActionManager(), next->getActionManager());
    EXPECT_EQ(node->getEventDispatcher(), next->getEventDispatcher());

    // The fixture's scheduler belongs to the ended director, so frames() is no use here.
    next->getScheduler()->update(1 / 60.0f);
    EventCustom ping("ping");
    next->getEventDispatcher()->dispatchEvent(&ping);
    EXPECT_EQ(node->updates, 1);
    EXPECT_EQ(action->steps, 1);
    EXPECT_EQ(heard, 1);
    node->onExit();
    // The unfinished action still makes the manager hold the node; cleanup breaks that tie.
    node->cleanup();
}

// A node with an action holds its director's action manager, which holds the node while the action is
// there. The director's end takes the actions: a node kept past it goes when its holder lets go.
TEST_F(NodeServices, ANodeKeptPastItsDirectorsEndWithAnActionGoesWhenReleased) {
    class WatchedNode : public Node {
    public:
        explicit WatchedNode(bool* destroyed) : _destroyed(destroyed) {}
        // Reports through a flag of the test, because the node cannot be asked once it is gone.
        ~WatchedNode() override { *_destroyed = true; }

    private:
        bool* _destroyed;
    };
    bool destroyed = false;
    auto* node = new WatchedNode(&destroyed);
    auto* action = new CountingAction();
    // The node now has two references, one from new and one from the manager. The action is
    // paused, since the node never entered, but it holds the node all the same.
    node->runAction(action);
    action->release();
    Director* ended = Director::getInstance();
    ended->end();
    ended->mainLoop();

    // The end of the director dropped the manager's reference, so this one is the last.
    node->release();
    EXPECT_TRUE(destroyed);
}

TEST_F(NodeServices, ComponentsUpdateThroughTheSchedulerUntilAllAreRemoved) {
    Log log;
    auto node = makeOwned<TickingNode>();
    node->onEnter();
    auto* component = new CountingComponent("counter", &log);
    // No call to scheduleUpdate() is needed: adding a component to a node brings the update entry
    // that drives it.
    EXPECT_TRUE(node->addComponent(component));
    component->release();
    EXPECT_EQ(node->getComponent("counter"), component);
    EXPECT_EQ(component->getOwner(), node.get());
    frames(3);
    EXPECT_EQ(component->updates, 3);

    node->removeAllComponents();
    EXPECT_EQ(node->getComponent("counter"), nullptr);
    // The node's own count went up with the component's, so the check compares against its value
    // here instead of 0.
    int updatesBefore = node->updates;
    frames(2);
    EXPECT_EQ(node->updates, updatesBefore);  // the node's update entry is gone as well
    node->onExit();
}

TEST_F(NodeServices, EmptyContainerLeavesTheNodesUpdateAlone) {
    Log log;
    auto node = makeOwned<TickingNode>();
    node->onEnter();
    auto* component = new CountingComponent("counter", &log);
    node->addComponent(component);
    component->release();
    // Removing the last component by name leaves the node's update entry in place. Only
    // removeAllComponents() with something to remove takes it out, so the call below changes
    // nothing and both frames count.
    EXPECT_TRUE(node->removeComponent("counter"));
    node->removeAllComponents();  // nothing left to remove: the update keeps running
    frames(2);
    EXPECT_EQ(node->updates, 2);
    node->onExit();
}

TEST_F(NodeServices, ComponentsOfANodeThatIsNotRunningWaitForItToEnter) {
    Log log;
    auto node = makeOwned<Node>();
    EXPECT_FALSE(node->removeComponent("absent"));
    EXPECT_EQ(node->getComponent("absent"), nullptr);
    auto* first = new CountingComponent("mover", &log);
    auto* second = new CountingComponent("mover", &log);
    EXPECT_TRUE(node->addComponent(first));
    // The name is taken, so the second component is refused and the first stays.
    EXPECT_FALSE(node->addComponent(second));
    frames(2);
    EXPECT_EQ(first->updates, 0);
    node->onEnter();
    frames(2);
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(second->updates, 0);
    // The lookup goes by name, so passing second takes out first, which loses its owner.
    EXPECT_TRUE(node->removeComponent(second));  // removes whatever holds the name
    EXPECT_EQ(first->getOwner(), nullptr);
    node->onExit();
    // The test kept its references to both, so they could still be read after the removal and the
    // refusal.
    for (Component* c : {first, second}) c->release();
}

TEST_F(NodeServices, ReplacingTheSchedulerDropsWhatTheOldOneHeldForTheNode) {
    auto node = makeOwned<TickingNode>();
    node->onEnter();
    node->scheduleUpdate();
    auto own = makeOwned<Scheduler>();
    // The switch clears the node's entry from the old scheduler and does not carry it over, so the
    // update must be scheduled again.
    node->setScheduler(own.get());
    frames(1);
    EXPECT_EQ(node->updates, 0);
    node->scheduleUpdate();
    // No director drives this scheduler, so the test steps it directly.
    own->update(0.1f);
    EXPECT_EQ(node->updates, 1);
    node->onExit();
}

TEST_F(NodeServices, ReplacingTheActionManagerDropsTheNodesActions) {
    auto node = makeOwned<Node>();
    node->onEnter();
    auto* action = new CountingAction();
    // Swapping the manager drops the old one's reference, so an extra one keeps the action
    // readable.
    action->retain();
    node->runAction(action);
    action->release();
    auto own = makeOwned<ActionManager>();
    node->setActionManager(own.get());
    EXPECT_EQ(node->getActionManager(), own.get());
    // Steps the director's manager, where the action was. A count of 0 shows that it was taken out
    // before its first step.
    frames(1);
    EXPECT_EQ(action->steps, 0);
    action->release();
    node->onExit();
}

}  // namespace
