/*
 * Tests the interval actions: moves, scales, fades, delays, sequences and endless repeats. Node
 * results are checked by stepping the director's action manager with fixed deltas, many of them
 * through one table of cases. The order of calls inside sequences and repeats is checked with a
 * probe action that writes each start, update and stop to a log. Throughout, the first step after
 * a start counts no time, so a one-second action needs a step to begin and then a full second of
 * deltas.
 */
#include "actions/ActionInterval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "scene/Node.h"
#include "support/SceneTestKit.h"

using namespace fern;
using fern_test::makeOwned;
using fern_test::Owned;

namespace {

using Log = std::vector<std::string>;

// Two fixed decimals turn progress into text that can be compared exactly, without float noise.
std::string progress(float t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", t);
    return text;
}

// An interval action that records what a sequence does to it.
class ProbeInterval : public ActionInterval {
public:
    // The log is borrowed, not owned, and has to outlive the probe and its clones, which write to
    // the same one.
    ProbeInterval(std::string name, float duration, Log* log) : _name(std::move(name)), _log(log) {
        initWithDuration(duration);
    }
    static ProbeInterval* create(const std::string& name, float duration, Log* log) {
        auto* probe = new ProbeInterval(name, duration, log);
        probe->autorelease();
        return probe;
    }
    // The added apostrophe would tell a reversed probe from its original in the log.
    ProbeInterval* reverse() const override { return create(_name + "'", _duration, _log); }
    ProbeInterval* clone() const override { return create(_name, _duration, _log); }
    void startWithTarget(Node* target) override {
        _log->push_back(_name + " start");
        ActionInterval::startWithTarget(target);
    }
    // Does not touch the node, so a probe shows only when it was called and with what progress.
    void update(float t) override { _log->push_back(_name + " " + progress(t)); }
    void stop() override {
        _log->push_back(_name + " stop");
        ActionInterval::stop();
    }

private:
    std::string _name;
    Log* _log;
};

// Steps the director's action manager on a running node, which the fixture owns.
class ActionTest : public ::testing::Test {
protected:
    // The node has to be running, or the manager would keep its actions paused and the steps would
    // do nothing.
    ActionTest() { node->onEnter(); }
    ~ActionTest() override {
        node->stopAllActions();
        node->onExit();
        // Lets go of the autoreleased actions while the log and the node still exist; members are
        // destroyed only after this body.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void step(float dt) { Director::getInstance()->getActionManager()->update(dt); }

    Owned<Node> node = makeOwned<Node>();
    Log log;
};

// One action on a fresh node, stepped with fixed deltas; after each step one property of the node is
// compared with the expected value.
struct SteppedCase {
    const char* name;
    // May be null when the node's default state will do.
    std::function<void(Node*)> setUp;
    // A factory and not a ready action: the table is filled before the tests run, while the action
    // should be created inside its own test.
    std::function<Action*()> make;
    std::function<float(Node*)> probe;
    // Pairs of the delta to step by and the property's value after that step.
    std::vector<std::pair<float, float>> stepsAndExpected;
};

float x(Node* node) {
    return node->getPosition3D().x;
}
float y(Node* node) {
    return node->getPosition3D().y;
}

class SteppedActionTest : public ActionTest, public ::testing::WithParamInterface<SteppedCase> {};

TEST_P(SteppedActionTest, NodeStateAfterEachStep) {
    const SteppedCase& c = GetParam();
    // Runs before the action starts, so that actions which begin from the node's current state,
    // such as MoveTo, find the prepared values.
    if (c.setUp) c.setUp(node.get());
    node->runAction(c.make());
    int index = 0;
    for (const auto& [dt, expected] : c.stepsAndExpected) {
        step(dt);
        // The tolerance absorbs rounding in the small values. For values near 100000 neighbouring
        // floats are about 0.008 apart, so there it amounts to an exact match.
        EXPECT_NEAR(c.probe(node.get()), expected, 1e-3f) << "after step " << index;
        ++index;
    }
}

// Some probes pack both axes into one number as x * 1000 + y, so 50025 means (50, 25). Fades drop
// the fraction: halfway from 255 to 0 is 127.5, stored as 127, and 0.3 of the way up is 76.5,
// stored as 76. In the repeat over several cycles, 2.3 s is four cycles of 0.5 s and 0.3 s over.
// The running cycle ends at 10 and one new cycle covers 0.6 of its way, giving 16; the cycles in
// between add nothing.
const SteppedCase kSteppedCases[] = {
    // The start frame counts no time: t reaches 1 at the fifth step; past the end nothing changes.
    {"MoveByQuarterSteps",
     nullptr,
     [] { return MoveBy::create(1, Vec2(100, 0)); },
     x,
     {{0.25f, 0}, {0.25f, 25}, {0.25f, 50}, {0.25f, 75}, {0.25f, 100}, {0.25f, 100}}},
    {"FirstStepIgnoresItsDelta",
     nullptr,
     [] { return MoveBy::create(1, Vec2(100, 0)); },
     x,
     {{5, 0}, {0.5f, 50}}},
    {"MoveByThreeD",
     nullptr,
     [] { return MoveBy::create(1, Vec3(0, 0, 8)); },
     [](Node* node) { return node->getPosition3D().z; },
     {{0.1f, 0}, {0.5f, 4}, {0.5f, 8}}},
    {"MoveToFromItsStart",
     [](Node* node) { node->setPosition3D(Vec3(10, 20, 0)); },
     [] { return MoveTo::create(1, Vec2(40, 80)); },
     y,
     {{0.5f, 20}, {0.5f, 50}, {0.5f, 80}, {0.5f, 80}}},
    {"ZeroDurationEndsAtTheSecondStep",
     nullptr,
     [] { return MoveBy::create(0, Vec2(100, 0)); },
     x,
     {{0.1f, 0}, {0.1f, 100}}},
    {"ScaleToUniform",
     nullptr,
     [] { return ScaleTo::create(1, 3); },
     [](Node* n) { return n->getScaleX(); },
     {{0.5f, 1}, {0.5f, 2}, {0.5f, 3}}},
    {"ScaleToTwoAxesEndsWithZOne",
     [](Node* node) { node->setScaleZ(3); },
     [] { return ScaleTo::create(1, 2, 4); },
     [](Node* n) { return n->getScaleZ(); },
     {{0.5f, 3}, {0.5f, 2}, {0.5f, 1}}},
    {"FadeToTruncates",
     nullptr,
     [] { return FadeTo::create(1, 0); },
     [](Node* n) { return static_cast<float>(n->getOpacity()); },
     {{0.1f, 255}, {0.5f, 127}, {0.5f, 0}}},
    {"FadeUpTruncates",
     [](Node* node) { node->setOpacity(0); },
     [] { return FadeTo::create(1, 255); },
     [](Node* n) { return static_cast<float>(n->getOpacity()); },
     {{0.1f, 0}, {0.3f, 76}, {0.7f, 255}}},
    {"SequenceOfTwoMoves",
     nullptr,
     [] { return Sequence::create(MoveBy::create(1, Vec2(100, 0)), MoveBy::create(1, Vec2(100, 0))); },
     x,
     {{0.5f, 0}, {0.5f, 50}, {0.5f, 100}, {0.5f, 150}, {0.5f, 200}, {0.5f, 200}}},
    // A very long frame: the first move still finishes before the second runs to its end.
    {"SequenceJumpingToItsEnd",
     nullptr,
     [] { return Sequence::create(MoveBy::create(1, Vec2(100, 0)), MoveBy::create(1, Vec2(0, 100))); },
     [](Node* n) { return x(n) + y(n); },
     {{0.1f, 0}, {0.4f, 40}, {10, 200}}},
    {"SequenceOfZeroLengthMoves",
     nullptr,
     [] { return Sequence::create(MoveBy::create(0, Vec2(10, 0)), MoveBy::create(0, Vec2(0, 10))); },
     [](Node* n) { return x(n) + y(n); },
     {{0.1f, 0}, {0.1f, 20}, {0.1f, 20}}},
    {"DelayThenMove",
     nullptr,
     [] { return Sequence::create(DelayTime::create(1), MoveBy::create(1, Vec2(100, 0))); },
     x,
     {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 50}, {0.5f, 100}}},
    {"OneActionSequenceIsPadded",
     nullptr,
     [] { return Sequence::create(MoveBy::create(1, Vec2(100, 0))); },
     x,
     {{0.5f, 0}, {0.5f, 50}, {0.5f, 100}}},
    // Inner 0.5 s: a 1.3 s frame finishes it (x 10) and restarts it 0.3 s in (x 16).
    {"RepeatForeverCarriesTheRemainder",
     nullptr,
     [] { return RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))); },
     x,
     {{0.1f, 0}, {1.3f, 16}, {0.1f, 18}}},
    // Several cycles in one step: only the part of the last cycle is carried.
    {"RepeatForeverOverSeveralCycles",
     nullptr,
     [] { return RepeatForever::create(MoveBy::create(0.5f, Vec2(10, 0))); },
     x,
     {{0.1f, 0}, {2.3f, 16}}},
    {"ReverseOfARelativeMove",
     [](Node* node) { node->setPosition(Vec2(100, 50)); },
     [] { return MoveBy::create(1, Vec2(100, 50))->reverse(); },
     [](Node* n) { return x(n) * 1000 + y(n); },
     {{0.1f, 100050}, {0.5f, 50025}, {0.5f, 0}}},
    {"ReverseOfASequence",
     nullptr,
     [] {
         // Reversing swaps the order of the parts as well as their direction: first (0, -100),
         // then (-100, 0). After one second the probe reads -100, after two -100 * 1000 - 100 =
         // -100100.
         return Sequence::create(MoveBy::create(1, Vec2(100, 0)), MoveBy::create(1, Vec2(0, 100)))->reverse();
     },
     [](Node* n) { return x(n) * 1000 + y(n); },
     {{0.1f, 0}, {1, -100}, {1, -100100}}},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, SteppedActionTest, ::testing::ValuesIn(kSteppedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActionTest, TwoMovesOnOneNodeAddUp) {
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 100)));
    // Five steps for one second: the first only starts the moves, the other four add up to 1.
    // Quarters are exact in binary, which allows the exact comparison below.
    for (int i = 0; i < 5; ++i) step(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(ActionTest, MoveKeepsTheGamesDisplacement) {
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    step(0.5f);
    step(0.5f);
    // The move stands at (50, 0) here and is pushed to (1050, 7). Its second half must add 50 to
    // that; a move that wrote start plus progress would jump back to (100, 0).
    node->setPosition(node->getPosition() + Vec2(1000, 7));
    step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(1100, 7));
}

TEST_F(ActionTest, MoveWithoutTargetChangesNothing) {
    MoveBy* move = MoveBy::create(1, Vec2(100, 0));
    move->startWithTarget(node.get());
    // Stopping takes the target away, so the late update must neither move the node nor fail. The
    // fade and the scale below were never started and have no target at all.
    move->stop();
    move->update(1);
    FadeTo* fade = FadeTo::create(1, 0);
    fade->update(1);
    ScaleTo* scale = ScaleTo::create(1, 2);
    scale->update(1);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
}

TEST_F(ActionTest, IntervalProgressIsClampedAndDoneAtItsDuration) {
    // Lives on the stack and is driven by hand, so it is never given to the action manager.
    ProbeInterval probe("p", 1, &log);
    probe.startWithTarget(node.get());
    // The first step counts as time 0 whatever its delta, so 0.7 is logged as 0.00.
    probe.step(0.7f);
    EXPECT_FALSE(probe.isDone());
    // Takes the elapsed time below zero, which must be logged as 0.00; the step of 5 then
    // overshoots the duration and is logged as 1.00.
    probe.step(-3);
    probe.step(5);
    EXPECT_TRUE(probe.isDone());
    // A restart counts from zero again.
    probe.startWithTarget(node.get());
    EXPECT_FALSE(probe.isDone());
    probe.step(0.4f);
    EXPECT_EQ(log, (Log{"p start", "p 0.00", "p 0.00", "p 1.00", "p start", "p 0.00"}));
}

TEST_F(ActionTest, ZeroDurationBecomesEpsilon) {
    // A tiny length in place of 0 keeps progress, which is elapsed time over duration, from
    // dividing by zero.
    EXPECT_EQ(DelayTime::create(0)->getDuration(), FLT_EPSILON);
    EXPECT_EQ(Sequence::create(CallFunc::create([] {}), CallFunc::create([] {}))->getDuration(), FLT_EPSILON);
    // The repeat does not report the inner action's one second, since it has no end of its own.
    EXPECT_EQ(RepeatForever::create(DelayTime::create(1))->getDuration(), FLT_EPSILON);
}

// ---- sequences

TEST_F(ActionTest, SequenceFinishesEachPartBeforeStartingTheNext) {
    node->runAction(
        Sequence::create(ProbeInterval::create("a", 1, &log), ProbeInterval::create("b", 1, &log)));
    // The two seconds are used up by the fifth step. The sixth must add nothing to the log,
    // because the finished sequence is no longer stepped.
    for (float dt : {0.f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}) step(dt);
    // The third step reaches the boundary: it brings a to 1.00, stops it, and starts b at 0.00,
    // all within the same update.
    EXPECT_EQ(log, (Log{"a start", "a 0.00", "a 0.50", "a 1.00", "a stop", "b start", "b 0.00", "b 0.50",
                        "b 1.00", "b stop"}));
}

TEST_F(ActionTest, SequenceRunningBackwardsRewindsItsSecondPart) {
    Owned<ProbeInterval> first = makeOwned<ProbeInterval>("a", 1, &log);
    Owned<ProbeInterval> second = makeOwned<ProbeInterval>("b", 1, &log);
    Sequence* seq = Sequence::createWithTwoActions(first.get(), second.get());
    seq->startWithTarget(node.get());
    // Jumps over the whole first part, which still has to be started, brought to 1.00 and stopped
    // before b begins. Progress 0.75 of two seconds is halfway through b.
    seq->update(0.75f);
    // Back across the boundary: b is rewound to 0.00 and stopped before a starts again, at half
    // its way. Without the rewind b would leave its effect on the node.
    seq->update(0.25f);
    seq->stop();
    EXPECT_EQ(log, (Log{"a start", "a 1.00", "a stop", "b start", "b 0.50", "b 0.00", "b stop", "a start",
                        "a 0.50", "a stop"}));
}

TEST_F(ActionTest, InstantActionInFrontOfAMoveRunsOnceOnTheFirstStep) {
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), MoveBy::create(1, Vec2(100, 0))));
    // Used up as the start frame: the call already runs, but the move stays at 0 despite the delta
    // of 0.5.
    step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition().x, 0);
    for (int i = 0; i < 4; ++i) step(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition().x, 100);
}

TEST_F(ActionTest, ZeroLengthSequenceOfCallsRunsEachOnce) {
    Log calls;
    // The closing null is accepted as the end of the list and adds no part.
    node->runAction(Sequence::create(CallFunc::create([&] { calls.push_back("a"); }),
                                     CallFunc::create([&] { calls.push_back("b"); }),
                                     CallFunc::create([&] { calls.push_back("c"); }), nullptr));
    // More steps than the sequence needs, so a call that ran twice would show up in the list.
    for (int i = 0; i < 4; ++i) step(1);
    EXPECT_EQ(calls, (Log{"a", "b", "c"}));
}

TEST_F(ActionTest, SequenceFactoryPairsFromTheLeftAndStopsAtNull) {
    // The cast gives the null the type of an action. With nothing in front of the null there is no
    // sequence to build.
    EXPECT_EQ(Sequence::create(static_cast<FiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);

    Sequence* single = Sequence::create(DelayTime::create(2));
    EXPECT_FLOAT_EQ(single->getDuration(), 2);
    // Lengths 1, 2 and 4 have a different sum for every subset, so the total tells which parts
    // were taken: 7 for all three, 3 when the null cuts off the last.
    Sequence* three = Sequence::create(DelayTime::create(1), DelayTime::create(2), DelayTime::create(4));
    EXPECT_FLOAT_EQ(three->getDuration(), 7);
    Sequence* cut =
        Sequence::create(DelayTime::create(1), DelayTime::create(2), nullptr, DelayTime::create(4));
    EXPECT_FLOAT_EQ(cut->getDuration(), 3);
}

TEST_F(ActionTest, SequenceCloneRunsTheSameParts) {
    Sequence* seq =
        Sequence::create(ProbeInterval::create("a", 1, &log), ProbeInterval::create("b", 1, &log));
    Sequence* copy = seq->clone();
    // The copy is taken before anything runs and must not be tied to a node yet.
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2);
    copy->startWithTarget(node.get());
    copy->update(1);
    // The entries come from the copy alone, since the original is never started. There is no "b
    // stop" because update leaves the last part running until stop is called.
    EXPECT_EQ(log, (Log{"a start", "a 1.00", "a stop", "b start", "b 1.00"}));
}

TEST_F(ActionTest, ReverseIsNullWhereAPartCannotRunBackwards) {
    // These three hold an end value and not a change, so nothing in them says where a backward run
    // should end.
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 0)->reverse(), nullptr);
    // One part without a reverse is enough to make the reverse of the whole sequence null, and the
    // repeat below passes its inner action's null on in the same way.
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 0)), MoveTo::create(1, Vec2(1, 1)))->reverse(),
              nullptr);
    EXPECT_EQ(RepeatForever::create(MoveTo::create(1, Vec2(1, 1)))->reverse(), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);

    DelayTime* delay = DelayTime::create(3)->reverse();
    EXPECT_FLOAT_EQ(delay->getDuration(), 3);
    EXPECT_NE(ExtraAction::create()->reverse(), nullptr);
}

TEST_F(ActionTest, ClonesKeepTheirParameters) {
    node->setPosition(Vec2(10, 10));
    // The clones run together on one node, each on a different property, so one pair of steps
    // checks them all. The repeated move has a displacement of zero and therefore leaves the
    // position to MoveTo.
    node->runAction(MoveTo::create(1, Vec2(20, 30))->clone());
    node->runAction(ScaleTo::create(1, 2, 3)->clone());
    node->runAction(FadeTo::create(1, 55)->clone());
    node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(0, 0)))->clone());
    // Starts the actions at time 0; the next step then covers their full second.
    step(0);
    step(1);
    EXPECT_EQ(node->getPosition(), Vec2(20, 30));
    // The vertical scale is the one checked because 3 differs from the horizontal 2, so a clone
    // that kept a single factor would fail.
    EXPECT_FLOAT_EQ(node->getScaleY(), 3);
    EXPECT_EQ(node->getOpacity(), 55);
}

TEST_F(ActionTest, RepeatForeverNeverEndsAndStopsOnlyItself) {
    Owned<ProbeInterval> inner = makeOwned<ProbeInterval>("i", 1, &log);
    RepeatForever* repeat = RepeatForever::create(inner.get());
    // Keeps the repeat usable after stopAllActions makes the manager drop it; the release at the
    // end matches it.
    repeat->retain();
    node->runAction(repeat);
    step(0);
    step(1);
    EXPECT_FALSE(repeat->isDone());
    node->stopAllActions();
    // Stopping the repeat is not passed on to the inner action, hence no "i stop" in the log.
    repeat->stop();
    // The second step finishes the inner action and restarts it at once. The restarted action is
    // stepped twice, first with its start frame, which counts no time, and then with the
    // remainder, here 0, so 0.00 appears twice.
    EXPECT_EQ(log, (Log{"i start", "i 0.00", "i 1.00", "i start", "i 0.00", "i 0.00"}));
    repeat->release();
}

}  // namespace
