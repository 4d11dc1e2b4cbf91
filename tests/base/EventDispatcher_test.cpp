/*
 * Checks the order and the rules by which the event dispatcher delivers touch and custom events.
 * The tests register listeners that append to a shared string log, dispatch events synchronously,
 * and compare the log with an exact sequence, so a wrong order fails just as a missing or extra
 * delivery does. The fixture puts a scene in the running state first, because listeners tied to
 * nodes are ordered by how that scene draws. Taking the log also empties it, so each expectation
 * covers only what happened since the previous one. The last test stands outside the fixture
 * because it must start with no running scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace fern {
namespace {

using Code = EventTouch::EventCode;
using Log = std::vector<std::string>;

// A running scene, an enabled dispatcher and a log that every listener writes to.
class DispatcherTest : public ::testing::Test {
protected:
    // runWithScene only queues the scene here; calling setNextScene directly makes it the running
    // one without a frame loop. The dispatcher belongs to the shared director, so it is enabled
    // again in case an earlier test left it disabled. The two touches have ids 0 and 1, which are
    // the numbers seen in the log entries.
    void SetUp() override {
        _director = Director::getInstance();
        _dispatcher = _director->getEventDispatcher();
        _dispatcher->setEnabled(true);
        _scene = Scene::create();
        _director->runWithScene(_scene);
        _director->setNextScene();
        _touch.setTouchInfo(0, 10, 20);
        _secondTouch.setTouchInfo(1, 30, 40);
    }

    // The dispatcher outlives the fixture and the callbacks capture the fixture's this, so a
    // listener left behind could write to a destroyed log.
    void TearDown() override { _dispatcher->removeAllEventListeners(); }

    // Owned by its parent.
    Node* addNode(Node* parent, int localZOrder = 0) {
        // The creation reference is released once the parent holds its own. Removing the node from
        // its parent therefore destroys it, which NodeDestroyedDuringDispatchIsSkipped depends on.
        // The returned pointer is valid only while the parent keeps the node.
        auto* node = new Node();
        parent->addChild(node, localZOrder);
        node->release();
        return node;
    }

    // Entries have the form "name phase id", for example "front began 0". The claims flag becomes
    // the result of onTouchBegan, which decides whether this listener gets the rest of the touch;
    // swallows decides whether a claimed touch is withheld from later listeners. Tests that need
    // other behaviour replace onTouchBegan and keep the remaining callbacks.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claims = true, bool swallows = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            _log.push_back(name + " began " + std::to_string(touch->getID()));
            return claims;
        };
        // The moved, ended and cancelled callbacks log nothing for a touch this listener refused,
        // so an entry from them proves that a claim was held.
        listener->onTouchMoved = [this, name](Touch* touch, Event*) {
            _log.push_back(name + " moved " + std::to_string(touch->getID()));
        };
        listener->onTouchEnded = [this, name](Touch* touch, Event*) {
            _log.push_back(name + " ended " + std::to_string(touch->getID()));
        };
        listener->onTouchCancelled = [this, name](Touch* touch, Event*) {
            _log.push_back(name + " cancelled " + std::to_string(touch->getID()));
        };
        return listener;
    }

    // Writes one entry per call rather than per touch: ids 0 and 1 delivered together give "all
    // began 0 1". This makes it visible which touches were grouped and which were filtered out.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // The phase is kept as a bare pointer, so it must be a string literal or something else
        // that outlives the listener.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string entry = name + " " + phase;
                for (Touch* touch : touches) entry += " " + std::to_string(touch->getID());
                _log.push_back(entry);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        return listener;
    }

    // The event name selects what is listened for, while the second name is what appears in the
    // log. The log entry is written before the extra action runs, so anything a nested dispatch
    // logs comes after it.
    EventListenerCustom* custom(const std::string& eventName, const std::string& name,
                                std::function<void(EventCustom*)> also = nullptr) {
        return EventListenerCustom::create(eventName, [this, name, also](EventCustom* event) {
            _log.push_back(name);
            if (also) also(event);
        });
    }

    // The event lives on the stack, which works because delivery finishes before dispatchEvent
    // returns. The touches are passed by pointer and keep their identity between calls, so a claim
    // made on BEGAN can be matched on MOVED.
    void touch(Code code, const std::vector<Touch*>& touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        _dispatcher->dispatchEvent(&event);
    }
    void touch(Code code) { touch(code, {&_touch}); }

    void send(const std::string& eventName) {
        EventCustom event(eventName);
        _dispatcher->dispatchEvent(&event);
    }

    // Swapping with an empty vector hands over the entries and leaves the log empty for the next
    // expectation.
    Log takeLog() {
        Log taken;
        taken.swap(_log);
        return taken;
    }

    Director* _director = nullptr;
    EventDispatcher* _dispatcher = nullptr;
    Scene* _scene = nullptr;
    Touch _touch;
    Touch _secondTouch;
    Log _log;
};

// Every touch listener here refuses the touch, so nothing is claimed or swallowed and the log
// shows the full order. Fixed priorities run in ascending order, with the node listeners between
// the negative and the positive ones.
TEST_F(DispatcherTest, NegativeFixedThenSceneGraphFrontToBackThenPositiveFixed) {
    Node* back = addNode(_scene, 1);
    Node* front = addNode(_scene, 2);
    // Registered out of order on purpose.
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("+2", false), 2);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("back", false), back);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("-1", false), -1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("+1", false), 1);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("front", false), front);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("-5", false), -5);

    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(),
              (Log{"-5 began 0", "-1 began 0", "front began 0", "back began 0", "+1 began 0", "+2 began 0"}));

    // The same order for every kind of event.
    Node* other = addNode(_scene, 0);
    _dispatcher->addEventListenerWithFixedPriority(custom("e", "+3"), 3);
    _dispatcher->addEventListenerWithSceneGraphPriority(custom("e", "front"), front);
    _dispatcher->addEventListenerWithSceneGraphPriority(custom("e", "other"), other);
    // The node "other" has z 0 and "front" has z 2, so front comes first although other was added
    // to the scene later.
    _dispatcher->addEventListenerWithFixedPriority(custom("e", "-3"), -3);
    send("e");
    EXPECT_EQ(takeLog(), (Log{"-3", "front", "other", "+3"}));
}

// Touches are offered in the reverse of drawing order, so what is drawn last is asked first. A
// parent is drawn after its children with negative z and before the others, which puts "behind"
// after "parent" in the first log. The global z of 1 lifts "raised" above the rest despite its
// local z of -5.
TEST_F(DispatcherTest, SceneGraphOrderFollowsDrawingOrder) {
    // Children of "parent": one behind it (z -1) and two in front with equal z (added order 1, 2).
    Node* parent = addNode(_scene, 0);
    Node* behind = addNode(parent, -1);
    Node* first = addNode(parent, 3);
    Node* second = addNode(parent, 3);
    Node* raised = addNode(_scene, -5);
    raised->setGlobalZOrder(1);
    // The first element spells out its pair type because the element type of the list is deduced
    // from it; bare braces alone would not compile.
    for (auto [node, name] : {std::pair<Node*, const char*>{parent, "parent"},
                              {behind, "behind"},
                              {first, "first"},
                              {second, "second"},
                              {raised, "raised"}}) {
        _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne(name, false), node);
    }

    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(),
              (Log{"raised began 0", "second began 0", "first began 0", "parent began 0", "behind began 0"}));

    // Reordering marks the node dirty; the next dispatch sorts again.
    first->setLocalZOrder(4);
    // The children now have z 3 (second), 4 (first) and 10 (behind). None is negative any more, so
    // the parent is drawn before all of them and moves to the end of the offer order.
    behind->setLocalZOrder(10);
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(),
              (Log{"raised began 0", "behind began 0", "first began 0", "second began 0", "parent began 0"}));
}

// The claimer does not swallow, so the bystander is still offered BEGAN. Having refused it, the
// bystander gets no later phase of that touch.
TEST_F(DispatcherTest, ClaimedTouchReachesOnlyItsClaimer) {
    Node* node = addNode(_scene);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("claimer", true), node);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("bystander", false), 1);

    touch(Code::BEGAN);
    // Far outside any node: the claim holds regardless of position.
    _touch.setTouchInfo(0, 5000, -5000);
    touch(Code::MOVED);
    touch(Code::ENDED);
    // The claim ends with the touch.
    touch(Code::MOVED);
    EXPECT_EQ(takeLog(), (Log{"claimer began 0", "bystander began 0", "claimer moved 0", "claimer ended 0"}));

    // A fresh BEGAN offers the same touch id to both listeners again. Cancelling ends the claim
    // just as ending does, so the ENDED that follows is delivered to nobody.
    touch(Code::BEGAN);
    touch(Code::CANCELLED);
    touch(Code::ENDED);
    EXPECT_EQ(takeLog(), (Log{"claimer began 0", "bystander began 0", "claimer cancelled 0"}));
}

// Both one-by-one listeners claim, so the cases differ only in swallowing and in whether an
// all-at-once listener exists. The logs also show that one touch passes through all one-by-one
// listeners before the next touch starts. In the third case both touches are swallowed, and the
// all-at-once listener is not called even with an empty list.
TEST_F(DispatcherTest, SwallowedTouchGoesNoFurther) {
    struct Case {
        bool swallows;
        bool withAllAtOnce;
        Log expected;
    } cases[] = {
        {true, false, {"front began 0", "front began 1"}},
        {false, false, {"front began 0", "later began 0", "front began 1", "later began 1"}},
        {true, true, {"front began 0", "front began 1"}},
        {false, true, {"front began 0", "later began 0", "front began 1", "later began 1", "all began 0 1"}},
    };
    for (const Case& c : cases) {
        Node* node = addNode(_scene);
        _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("front", true, c.swallows), node);
        _dispatcher->addEventListenerWithFixedPriority(oneByOne("later", true), 1);
        if (c.withAllAtOnce) _dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 2);
        touch(Code::BEGAN, {&_touch, &_secondTouch});
        EXPECT_EQ(takeLog(), c.expected) << "swallows " << c.swallows << " all-at-once " << c.withAllAtOnce;
        // Without this, listeners from one case would also log in the next. The nodes stay in the
        // scene but have no listeners left.
        _dispatcher->removeAllEventListeners();
    }
}

// Swallowing applies per touch and needs a claim. Touch 0 is refused and so passes on to "all",
// while touch 1 is claimed and withheld.
TEST_F(DispatcherTest, OnlyUnswallowedTouchesReachAllAtOnce) {
    auto* picky = oneByOne("picky", false, true);
    picky->onTouchBegan = [this](Touch* touch, Event*) {
        _log.push_back("picky began " + std::to_string(touch->getID()));
        return touch->getID() == 1;
    };
    _dispatcher->addEventListenerWithFixedPriority(picky, -1);
    _dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    touch(Code::BEGAN, {&_touch, &_secondTouch});
    // The split made on BEGAN holds for later phases: picky gets only touch 1 and the all-at-once
    // listener only touch 0.
    touch(Code::MOVED, {&_touch, &_secondTouch});
    EXPECT_EQ(takeLog(),
              (Log{"picky began 0", "picky began 1", "all began 0", "picky moved 1", "all moved 0"}));
}

// The stopper returns false, so neither a claim nor swallowing can explain the result. Stopping
// during touch 0 prevents three things: the later listener's turn, the offer of touch 1, and the
// all-at-once delivery.
TEST_F(DispatcherTest, StoppedTouchEventEndsEveryDelivery) {
    auto* stopper = oneByOne("stopper", true);
    stopper->onTouchBegan = [this](Touch* touch, Event* event) {
        _log.push_back("stopper began " + std::to_string(touch->getID()));
        event->stopPropagation();
        return false;
    };
    _dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("later", true), 1);
    _dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    touch(Code::BEGAN, {&_touch, &_secondTouch});
    EXPECT_EQ(takeLog(), (Log{"stopper began 0"}));
}

// The stop comes from a listener with negative fixed priority, which runs ahead of the node's
// listener and so can cut it off.
TEST_F(DispatcherTest, StoppedCustomEventSkipsLaterListeners) {
    _dispatcher->addEventListenerWithFixedPriority(
        custom("e", "first", [](EventCustom* e) { e->stopPropagation(); }), -1);
    _dispatcher->addEventListenerWithSceneGraphPriority(custom("e", "node"), addNode(_scene));
    send("e");
    EXPECT_EQ(takeLog(), (Log{"first"}));
}

// Adds one fixed and one node listener in mid-dispatch. Both would sort after the adder at
// priority -1, so their absence from the first log shows that additions wait, not that their turn
// had already passed.
TEST_F(DispatcherTest, ListenerAddedInCallbackJoinsFromNextDispatch) {
    Node* node = addNode(_scene);
    auto* adder = oneByOne("adder", false);
    adder->onTouchBegan = [this, node](Touch*, Event*) {
        _log.push_back("adder");
        _dispatcher->addEventListenerWithFixedPriority(oneByOne("late fixed", false), 5);
        _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("late node", false), node);
        return false;
    };
    _dispatcher->addEventListenerWithFixedPriority(adder, -1);

    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"adder"}));
    // The adder has to go before the second dispatch, or it would log again and register another
    // pair of listeners.
    _dispatcher->removeEventListener(adder);
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"late node began 0", "late fixed began 0"}));
}

// The remover at -1 runs before the victim at 1, so the removal must take effect within the
// dispatch already under way.
TEST_F(DispatcherTest, ListenerRemovedInCallbackGetsNothingMore) {
    EventListenerCustom* victim = custom("e", "victim");
    EventListenerCustom* queued = nullptr;
    _dispatcher->addEventListenerWithFixedPriority(custom("e", "remover",
                                                          [&](EventCustom*) {
                                                              _dispatcher->removeEventListener(victim);
                                                              // Removing twice within one dispatch is
                                                              // harmless.
                                                              _dispatcher->removeEventListener(victim);
                                                              // Added and removed before it ever ran.
                                                              queued = custom("e", "queued");
                                                              _dispatcher->addEventListenerWithFixedPriority(
                                                                  queued, 3);
                                                              _dispatcher->removeEventListener(queued);
                                                          }),
                                                   -1);
    _dispatcher->addEventListenerWithFixedPriority(victim, 1);

    // The second send would expose a queued listener that was added after all once the first
    // dispatch finished. It also runs the remover again, this time on a victim that is no longer
    // registered.
    send("e");
    send("e");
    EXPECT_EQ(takeLog(), (Log{"remover", "remover"}));
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_FALSE(queued->isRegistered());
}

// The front node has the higher z, so its callback destroys the doomed node while the listeners of
// that node and its child are still waiting for their turn. The fixed listener shows that delivery
// carries on past them.
TEST_F(DispatcherTest, NodeDestroyedDuringDispatchIsSkipped) {
    Node* front = addNode(_scene, 2);
    Node* doomed = addNode(_scene, 1);
    Node* doomedChild = addNode(doomed, 0);
    auto* remover = oneByOne("front", false);
    remover->onTouchBegan = [this, &doomed](Touch*, Event*) {
        _log.push_back("front");
        if (doomed) {
            doomed->removeFromParent();  // the last reference: the node and its child are destroyed here
            // The pointer is captured by reference and cleared so that the second BEGAN does not
            // touch the destroyed node.
            doomed = nullptr;
        }
        return false;
    };
    _dispatcher->addEventListenerWithSceneGraphPriority(remover, front);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("doomed", false), doomed);
    _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("doomed child", false), doomedChild);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("fixed", false), 1);

    touch(Code::BEGAN);
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"front", "fixed began 0", "front", "fixed began 0"}));
}

// The listener made by addCustomEventListener records user data instead of writing to the log,
// which is why the log shows only "second" after the first "score" event.
TEST_F(DispatcherTest, CustomEventsReachListenersOfTheirNameOnly) {
    std::vector<void*> seenData;
    int payload = 7;
    EventListenerCustom* listener = _dispatcher->addCustomEventListener(
        "score", [&](EventCustom* event) { seenData.push_back(event->getUserData()); });
    _dispatcher->addEventListenerWithFixedPriority(custom("score", "second"), 2);
    _dispatcher->addEventListenerWithFixedPriority(custom("lives", "lives"), 1);
    // The convenience method chooses the priority itself. With 1 it runs before the listener
    // registered at 2.
    EXPECT_EQ(listener->getFixedPriority(), 1);

    // Built by hand because send has no way to attach user data. The comparison below is between
    // pointers, so the listener must see the very address that was set.
    EventCustom score("score");
    score.setUserData(&payload);
    _dispatcher->dispatchEvent(&score);
    send("nobody listens");
    EXPECT_EQ(seenData, std::vector<void*>{&payload});
    EXPECT_EQ(takeLog(), (Log{"second"}));

    // For custom events the listener id is the event name, so this removes both "score" listeners
    // and leaves "lives" alone.
    _dispatcher->removeEventListenersForListenerID("score");
    send("score");
    send("lives");
    EXPECT_EQ(takeLog(), (Log{"lives"}));
    EXPECT_EQ(seenData.size(), 1u);
}

// Covers three ways for a node not to be running: paused explicitly, taken out of the scene, and
// never added to one. Their listeners stay registered and take part again once the node runs.
TEST_F(DispatcherTest, ListenersOfPausedNodesAreSkipped) {
    Node* paused = addNode(_scene, 1);
    Node* pausedChild = addNode(paused, 0);
    Node* detached = addNode(_scene, 2);
    // Not created through addNode because it must have no parent yet. The creation reference keeps
    // it alive until the scene takes it over below.
    Node* notYetRunning = new Node();
    for (auto [node, name] : {std::pair<Node*, const char*>{paused, "paused"},
                              {pausedChild, "child"},
                              {detached, "detached"},
                              {notYetRunning, "late"}}) {
        _dispatcher->addEventListenerWithSceneGraphPriority(oneByOne(name, false), node);
    }

    paused->pause();  // its own listeners only
    // The parent holds the only reference, so without this one the removal would destroy the node.
    detached->retain();
    detached->removeFromParentAndCleanup(false);  // left the scene: paused by its exit
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"child began 0"}));

    paused->resume();
    // Entering the running scene resumes the node, so no explicit resume call is needed. With z 3,
    // 2 and 0 the order becomes late, detached, then the paused node's child ahead of the node
    // itself.
    _scene->addChild(detached, 2);
    _scene->addChild(notYetRunning, 3);
    notYetRunning->release();
    detached->release();
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"late began 0", "detached began 0", "child began 0", "paused began 0"}));
}

TEST_F(DispatcherTest, DisabledDispatcherDeliversNothing) {
    _dispatcher->addEventListenerWithFixedPriority(custom("e", "fixed"), 1);
    _dispatcher->setEnabled(false);
    send("e");
    EXPECT_TRUE(takeLog().empty());
    _dispatcher->setEnabled(true);
    // Exactly one entry is expected, which shows that the event sent while disabled was dropped
    // and not held back for later.
    send("e");
    EXPECT_EQ(takeLog(), (Log{"fixed"}));
}

// The listener for the renderer event is registered like an ordinary one, so it is its event name
// that spares it from the bulk removal.
TEST_F(DispatcherTest, RemoveAllKeepsInternalListeners) {
    _dispatcher->addEventListenerWithFixedPriority(
        custom(EventDispatcher::EVENT_RENDERER_RECREATED, "internal"), 1);
    _dispatcher->addEventListenerWithFixedPriority(custom("e", "ordinary"), 1);
    _dispatcher->removeAllEventListeners();
    send(EventDispatcher::EVENT_RENDERER_RECREATED);
    send("e");
    EXPECT_EQ(takeLog(), (Log{"internal"}));
}

// Removal and addition differ in timing inside a dispatch. A removed listener stops at once, while
// an added one waits until the outermost dispatch has ended, not merely a nested one.
TEST_F(DispatcherTest, NestedDispatchDefersChangesToTheOutermost) {
    EventListenerCustom* inner = custom("inner", "inner");
    _dispatcher->addEventListenerWithFixedPriority(inner, 1);
    _dispatcher->addEventListenerWithFixedPriority(custom("outer", "outer",
                                                          [&](EventCustom*) {
                                                              send("inner");
                                                              _dispatcher->removeEventListener(inner);
                                                              _dispatcher->addEventListenerWithFixedPriority(
                                                                  custom("inner", "added"), 2);
                                                              // Logs nothing: "inner" has been removed and "added"
                                                              // is still pending, although this is a new dispatch.
                                                              // Only the send after "outer" has returned reaches
                                                              // "added".
                                                              send("inner");
                                                          }),
                                                   1);
    send("outer");
    EXPECT_EQ(takeLog(), (Log{"outer", "inner"}));
    send("inner");
    EXPECT_EQ(takeLog(), (Log{"added"}));
}

// A custom callback leaves the all-at-once id without listeners; a later touch callback's removal
// walk then drops that id's entry while the touch dispatch is still running.
TEST_F(DispatcherTest, EntryDroppedDuringTouchDispatchIsNotUsed) {
    EventListenerTouchAllAtOnce* all = allAtOnce("all");
    _dispatcher->addEventListenerWithFixedPriority(all, 1);
    _dispatcher->addEventListenerWithFixedPriority(
        custom("drop", "drop", [&](EventCustom*) { _dispatcher->removeEventListener(all); }), 1);
    // Removes the only all-at-once listener from inside a custom dispatch. From here on no "all"
    // entry may appear.
    send("drop");

    auto* stranger = oneByOne("stranger");
    auto* remover = oneByOne("remover", false);
    remover->onTouchBegan = [&](Touch*, Event*) {
        _log.push_back("remover");
        _dispatcher->removeEventListener(stranger);  // never registered: the walk visits every entry
        return false;
    };
    _dispatcher->addEventListenerWithFixedPriority(remover, 1);
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"drop", "remover"}));
}

// The node "both" matches two cameras and its listener refuses the touch, so it is asked once for
// each of them. The node "user only" matches just the added camera.
TEST_F(DispatcherTest, TouchIsOfferedOncePerCameraThatSeesTheNode) {
    Camera* user = Camera::create();
    user->setCameraFlag(CameraFlag::USER1);
    _scene->addChild(user);
    Node* both = addNode(_scene);
    both->setCameraMask(static_cast<uint16_t>(CameraFlag::DEFAULT) |
                        static_cast<uint16_t>(CameraFlag::USER1));
    Node* userOnly = addNode(_scene);
    userOnly->setCameraMask(static_cast<uint16_t>(CameraFlag::USER1));

    std::vector<Camera*> seenCameras;
    // Also records the visiting camera, which tells the two offers to "both" apart. It is set only
    // while a touch is being offered, hence the null check after the dispatch.
    auto record = [&](const std::string& name) {
        auto* listener = oneByOne(name, false);
        listener->onTouchBegan = [&, name](Touch*, Event*) {
            _log.push_back(name);
            seenCameras.push_back(Camera::_visitingCamera);
            return false;
        };
        return listener;
    };
    _dispatcher->addEventListenerWithSceneGraphPriority(record("both"), both);
    _dispatcher->addEventListenerWithSceneGraphPriority(record("user only"), userOnly);

    touch(Code::BEGAN);
    // The last camera is tried first.
    EXPECT_EQ(takeLog(), (Log{"user only", "both", "both"}));
    EXPECT_EQ(seenCameras, (std::vector<Camera*>{user, user, _scene->getDefaultCamera()}));
    EXPECT_EQ(Camera::_visitingCamera, nullptr);

    // A hidden camera offers no touches. "user only" loses its single camera, and "both" is left
    // with the default one.
    user->setVisible(false);
    touch(Code::BEGAN);
    EXPECT_EQ(takeLog(), (Log{"both"}));
}

// Before any scene runs there is no drawing order to offer touches in: only fixed listeners get them.
TEST(DispatcherWithoutScene, SceneGraphTouchListenersWaitForARunningScene) {
    // The director is shared by the whole process, so this needs a point at which no scene has
    // been run yet. The assertion ends the test at once if that does not hold.
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->setEnabled(true);
    ASSERT_EQ(director->getRunningScene(), nullptr);

    Log log;
    auto record = [&log](const std::string& name) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&log, name](Touch*, Event*) {
            log.push_back(name);
            return false;
        };
        return listener;
    };
    // Created but not yet run, so the first dispatch still finds no running scene.
    Scene* scene = Scene::create();
    auto* node = new Node();
    node->onEnter();  // running, so its listener is not held back by a pause
    dispatcher->addEventListenerWithSceneGraphPriority(record("node"), node);
    dispatcher->addEventListenerWithFixedPriority(record("fixed"), 1);

    Touch touch;
    touch.setTouchInfo(0, 1, 2);
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches({&touch});
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(log, Log{"fixed"});

    // Undoes the manual onEnter, since the scene will enter the node itself when it starts
    // running. The creation reference can be released once the scene owns the node.
    node->onExit();
    scene->addChild(node);
    node->release();
    director->runWithScene(scene);
    director->setNextScene();
    log.clear();
    // The same event is sent again with the same listeners; only the running scene is new, and the
    // node's listener now comes ahead of the fixed one.
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(log, (Log{"node", "fixed"}));
    // The callbacks refer to the local log, so they must not stay registered after the test
    // returns.
    dispatcher->removeAllEventListeners();
}

}  // namespace
}  // namespace fern
