/*
 * Checks how touches track position and how listeners of several kinds are identified, registered,
 * called and cloned. The dispatching tests follow one route: build a listener, add it to the
 * Director's dispatcher with a fixed priority, dispatch an event that lives on the stack, then
 * compare what the callback recorded. The dispatcher is shared between tests, so each of these
 * enables it first and removes all listeners last. That removal matters because many callbacks
 * capture locals by reference and must not be called once their test has returned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fern {
namespace {

TEST(Touch, FirstUpdateCapturesStartAndLeavesNoDelta) {
    Touch touch;
    // The first update sets start, current and previous to the same point, so the delta is (0, 0)
    // and not a jump from the origin.
    touch.setTouchInfo(0, 5, 7);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(5, 7));
    EXPECT_EQ(touch.getLocationInView(), Vec2(5, 7));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(5, 7));
    EXPECT_EQ(touch.getDelta(), Vec2(0, 0));

    // A later update moves current into previous and leaves the start alone: previous is (5, 7),
    // current is (8, 11), and the delta is their difference, (3, 4). The id follows the latest
    // call, here from 0 to 3.
    touch.setTouchInfo(3, 8, 11);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(5, 7));
    EXPECT_EQ(touch.getLocationInView(), Vec2(8, 11));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(5, 7));
    EXPECT_EQ(touch.getDelta(), Vec2(3, 4));

    // Repeating a position makes previous equal to current, which brings the delta back to zero.
    touch.setTouchInfo(3, 8, 11);
    EXPECT_EQ(touch.getDelta(), Vec2(0, 0));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(5, 7));
}

// Comparing the types as plain integers pins the enum's values, so reordering it fails here. A
// custom listener uses its event name as its id, so two with one name share an id, and a null
// callback still yields a listener.
TEST(EventListener, KindsCarryTheirTypeAndId) {
    auto* oneByOne = EventListenerTouchOneByOne::create();
    auto* allAtOnce = EventListenerTouchAllAtOnce::create();
    auto* keyboard = EventListenerKeyboard::create();
    auto* acceleration = EventListenerAcceleration::create([](Acceleration*, Event*) {});
    auto* custom = EventListenerCustom::create("game_over", [](EventCustom*) {});
    auto* sameName = EventListenerCustom::create("game_over", nullptr);

    EXPECT_EQ(static_cast<int>(oneByOne->getType()), 1);
    EXPECT_EQ(oneByOne->getListenerID(), "__fn_touch_one_by_one");
    EXPECT_EQ(static_cast<int>(allAtOnce->getType()), 2);
    EXPECT_EQ(allAtOnce->getListenerID(), "__fn_touch_all_at_once");
    EXPECT_EQ(static_cast<int>(keyboard->getType()), 3);
    EXPECT_EQ(keyboard->getListenerID(), "__fn_keyboard");
    EXPECT_EQ(static_cast<int>(acceleration->getType()), 5);
    EXPECT_EQ(acceleration->getListenerID(), "__fn_acceleration");
    EXPECT_EQ(static_cast<int>(custom->getType()), 8);
    EXPECT_EQ(custom->getListenerID(), "game_over");
    EXPECT_EQ(sameName->getListenerID(), custom->getListenerID());

    // Created unregistered and paused.
    for (EventListener* listener :
         {static_cast<EventListener*>(oneByOne), static_cast<EventListener*>(custom)}) {
        // Paused and enabled are separate states: a new listener is enabled and paused at once.
        EXPECT_FALSE(listener->isRegistered());
        EXPECT_TRUE(listener->isPaused());
        EXPECT_TRUE(listener->isEnabled());
    }
}

// Registration goes through the real dispatcher, which refuses incomplete listeners silently.
TEST(EventListener, IncompleteListenersAreRefused) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto touchNoop = [](Touch*, Event*) {};
    auto touchesNoop = [](const std::vector<Touch*>&, Event*) {};
    auto keyNoop = [](EventKeyboard::KeyCode, Event*) {};

    // Each callback set here is optional; without onTouchBegan the listener is still refused,
    // while withBegan below sets nothing else and is accepted.
    auto* beganMissing = EventListenerTouchOneByOne::create();
    beganMissing->onTouchMoved = touchNoop;
    beganMissing->onTouchEnded = touchNoop;
    beganMissing->onTouchCancelled = touchNoop;
    auto* withBegan = EventListenerTouchOneByOne::create();
    withBegan->onTouchBegan = [](Touch*, Event*) { return true; };
    // For the all-at-once and keyboard kinds, one callback is enough: onTouchesEnded or
    // onKeyReleased alone makes the listener complete, and having none gets it refused.
    auto* noTouches = EventListenerTouchAllAtOnce::create();
    auto* onlyEnded = EventListenerTouchAllAtOnce::create();
    onlyEnded->onTouchesEnded = touchesNoop;
    auto* noKeys = EventListenerKeyboard::create();
    auto* onlyReleased = EventListenerKeyboard::create();
    onlyReleased->onKeyReleased = keyNoop;
    auto* customWithout = EventListenerCustom::create("x", nullptr);
    auto* customWith = EventListenerCustom::create("x", [](EventCustom*) {});
    // Completeness is judged when the listener is added, not when it is created, so a callback
    // assigned in between counts.
    auto* customSetLater = EventListenerCustom::create("x", nullptr);
    customSetLater->onCustomEvent = [](EventCustom*) {};

    struct Case {
        EventListener* listener;
        bool registered;
    } cases[] = {{beganMissing, false},  {withBegan, true},  {noTouches, false},
                 {onlyEnded, true},      {noKeys, false},    {onlyReleased, true},
                 {customWithout, false}, {customWith, true}, {customSetLater, true}};
    for (const Case& c : cases) {
        dispatcher->addEventListenerWithFixedPriority(c.listener, 1);
        EXPECT_EQ(c.listener->isRegistered(), c.registered) << c.listener->getListenerID();
    }
    dispatcher->removeAllEventListeners();
}

TEST(EventListener, KeyboardForwardsByPressedFlag) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<std::string> calls;
    auto* listener = EventListenerKeyboard::create();
    // With only the release callback set, the pressed event has nothing to call and must pass
    // without effect.
    listener->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) {
        calls.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&pressed);
    EXPECT_TRUE(calls.empty());

    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&released);
    // The expected text is built from the enum value itself, so the test does not depend on the
    // number behind KEY_BACK.
    EXPECT_EQ(calls, std::vector<std::string>{
                         "released " + std::to_string(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK))});
    dispatcher->removeAllEventListeners();
}

TEST(EventListener, AccelerationListenerGetsTheEventsCopy) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    Acceleration sample;
    sample.x = 0.5;
    sample.y = -1;
    sample.z = 0.25;
    sample.timestamp = 12.5;
    EventAcceleration event(sample);
    sample.x = 99;  // the event holds its own copy

    Acceleration seen;
    Event* seenEvent = nullptr;
    auto* listener = EventListenerAcceleration::create([&](Acceleration* acc, Event* e) {
        // The values are copied out inside the callback, while the event's address is kept to show
        // that the dispatched object itself is handed over.
        seen = *acc;
        seenEvent = e;
    });
    dispatcher->addEventListenerWithFixedPriority(listener, -1);
    dispatcher->dispatchEvent(&event);

    EXPECT_EQ(seenEvent, &event);
    // Exact comparison works because 0.5, -1, 0.25 and 12.5 all have exact binary floating-point
    // forms.
    EXPECT_EQ(seen.x, 0.5);
    EXPECT_EQ(seen.y, -1);
    EXPECT_EQ(seen.z, 0.25);
    EXPECT_EQ(seen.timestamp, 12.5);
    dispatcher->removeAllEventListeners();
}

TEST(EventListener, CloneOfOneByOneKeepsSwallowAndClaimedTouches) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    std::vector<std::string> calls;
    auto* original = EventListenerTouchOneByOne::create();
    original->setSwallowTouches(true);
    // Returning true claims the touch, and the claim is what lets a later MOVED event reach
    // onTouchMoved.
    original->onTouchBegan = [](Touch*, Event*) { return true; };
    original->onTouchMoved = [&](Touch*, Event*) { calls.push_back("moved"); };
    dispatcher->addEventListenerWithFixedPriority(original, 1);

    Touch touch;
    touch.setTouchInfo(0, 1, 1);
    EventTouch began;
    began.setEventCode(EventTouch::EventCode::BEGAN);
    began.setTouches({&touch});
    // BEGAN has to be dispatched before clone(), since the copy takes over the claims that the
    // original holds at that moment.
    dispatcher->dispatchEvent(&began);

    EventListenerTouchOneByOne* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSwallowTouches());
    // With the original gone, a single "moved" entry can only come from the copy, whose callback
    // writes to the same captured vector.
    dispatcher->removeEventListener(original);
    dispatcher->addEventListenerWithFixedPriority(copy, 1);

    // The copy already holds the claim, so it receives the move without a new BEGAN.
    EventTouch moved;
    moved.setEventCode(EventTouch::EventCode::MOVED);
    // Both events carry the same Touch object, the one the claim was made for.
    moved.setTouches({&touch});
    dispatcher->dispatchEvent(&moved);
    EXPECT_EQ(calls, std::vector<std::string>{"moved"});
    dispatcher->removeAllEventListeners();
}

TEST(EventListener, CustomCallsItsCallbackMemberAsItIsAtDispatch) {
    std::vector<std::string> calls;
    auto* listener = EventListenerCustom::create("score", [&](EventCustom*) { calls.push_back("first"); });
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // The callback is replaced after registration, and dispatch reads the member at call time. The
    // function given to create() therefore never runs, and the log holds "second score" without
    // "first".
    listener->onCustomEvent = [&](EventCustom* event) { calls.push_back("second " + event->getEventName()); };
    EventCustom event("score");
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, std::vector<std::string>{"second score"});
    dispatcher->removeAllEventListeners();
}

TEST(EventListener, CustomCloneWaitsForTheSameName) {
    int calls = 0;
    auto* original = EventListenerCustom::create("level_done", [&](EventCustom*) { ++calls; });
    EventListenerCustom* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getListenerID(), "level_done");

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    // Only the copy is registered, so a count of 1 shows that the clone carried over the callback
    // as well as the name.
    dispatcher->addEventListenerWithFixedPriority(copy, 1);
    EventCustom event("level_done");
    dispatcher->dispatchEvent(&event);
    EXPECT_EQ(calls, 1);
    dispatcher->removeAllEventListeners();
}

}  // namespace
}  // namespace fern
