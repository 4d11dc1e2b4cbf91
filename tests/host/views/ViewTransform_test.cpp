/*
 * Checks how a view's frame follows from its bounds, centre and transform, and how keyframe
 * animations time and report their completions. The geometry tests set one of these values and
 * read the others back. The animation tests run on a manual clock, so a completion arrives only
 * when a test moves the time or removes the animation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/View.h"

namespace {

// The tolerance is needed because the cosine of M_PI / 2 is not exactly zero in floating point.
void expectRect(const host::Rect& rect, double x, double y, double width, double height) {
    EXPECT_NEAR(rect.origin.x, x, 1e-9);
    EXPECT_NEAR(rect.origin.y, y, 1e-9);
    EXPECT_NEAR(rect.size.width, width, 1e-9);
    EXPECT_NEAR(rect.size.height, height, 1e-9);
}

TEST(ViewTransform, FrameIsTheBoxAroundTheTransformedBoundsAboutTheCentre) {
    host::View view({{10, 20}, {100, 50}});
    view.setTransform(host::AffineTransform::rotation(M_PI / 2));
    // The centre is (10 + 50, 20 + 25) = (60, 45). The quarter turn swaps the sides to 50 by 100,
    // so the origin is (60 - 25, 45 - 50) = (35, -5).
    expectRect(view.frame(), 35, -5, 50, 100);
    EXPECT_EQ(view.bounds().size, (host::Size{100, 50}));

    view.setTransform(host::AffineTransform::scale(2, 2));
    // The new transform replaces the rotation instead of adding to it: 200 by 100 about (60, 45)
    // starts at (-40, -5).
    expectRect(view.frame(), -40, -5, 200, 100);
    view.setCenter({0, 0});
    expectRect(view.frame(), -100, -50, 200, 100);
}

TEST(ViewTransform, SettingTheFrameUnderATransformKeepsTheTransformAndFitsTheBounds) {
    host::View view({{0, 0}, {100, 50}});
    view.setTransform(host::AffineTransform::rotation(M_PI / 2));
    // The size passed in is the turned one, 50 by 100, and has to be carried back through the
    // rotation to bounds of 100 by 50.
    view.setFrame({{0, 0}, view.frame().size});
    expectRect(view.frame(), 0, 0, 50, 100);
    EXPECT_NEAR(view.bounds().size.width, 100, 1e-9);
    EXPECT_NEAR(view.bounds().size.height, 50, 1e-9);
    EXPECT_NEAR(view.center().x, 25, 1e-9);
    EXPECT_NEAR(view.center().y, 50, 1e-9);
}

class ViewAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { host::Clock::install(&clock); }
    void TearDown() override { host::Clock::install(nullptr); }
    // The main queue is not drained here, so the completions seen in these tests come straight
    // from the timers.
    void runFor(double seconds) {
        clock.advance(seconds);
        host::RunLoop::main().fireTimers();
    }
    host::ManualClock clock;
};

TEST_F(ViewAnimationTest, EndValuesAreSetAtOnceAndTheCompletionRunsWhenTheTimeHasPassed) {
    host::View view({{0, 0}, {10, 10}});
    std::vector<bool> completions;
    host::View::animateKeyframes(
        view, 0.5, 0.25, [&] { view.setTransform(host::AffineTransform::scale(2, 2)); },
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view.transform().a, 2);
    // The two times above add up to 0.75 s: at 0.7 s the completion is still due, and 0.05 s more
    // brings it.
    runFor(0.7);
    EXPECT_TRUE(completions.empty());
    runFor(0.05);
    EXPECT_EQ(completions, std::vector<bool>{true});
    runFor(1);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ViewAnimationTest, RemovedAnimationsCompleteUnfinishedAndADestroyedViewDropsItsCompletions) {
    std::vector<bool> completions;
    host::View kept({{0, 0}, {10, 10}});
    host::View::animateKeyframes(kept, 1, 0, nullptr,
                                 [&](bool finished) { completions.push_back(finished); });
    // The completion is called with false from inside this call, without the clock moving.
    kept.removeAllAnimations();
    EXPECT_EQ(completions, std::vector<bool>{false});

    auto gone = std::make_unique<host::View>();
    host::View::animateKeyframes(*gone, 1, 0, nullptr,
                                 [&](bool finished) { completions.push_back(finished); });
    gone.reset();
    runFor(2);
    // Still the one entry from the first view: the destroyed view's completion is called neither
    // with true nor with false.
    EXPECT_EQ(completions.size(), 1u);
}

}  // namespace
