/*
 * Checks how view controllers present, dismiss and link to one another, how a window hosts its
 * root controller's view, and how touches are held back during an animated transition. Links
 * change inside the call itself, while completions wait on the main queue, which the tests drain
 * by hand. The animated tests put in a manual clock and then repeat one cycle: move the clock,
 * fire the timers, drain the queue, tap, and compare the two tap counters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/Device.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/Button.h"
#include "host/views/View.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"
#include "support/PlatformFixtures.h"

namespace {

TEST(ViewController, PresentingAndDismissingTakeEffectAtOnceAndCompleteOnTheMainQueue) {
    host::ViewController root;
    host::ViewController modal;
    host::ViewController other;
    int completions = 0;
    root.presentViewController(modal, false, [&] { ++completions; });
    EXPECT_EQ(root.presentedViewController(), &modal);
    EXPECT_EQ(modal.presentingViewController(), &root);
    // The completion is queued rather than called from inside presentViewController, so it needs
    // the drain below to run.
    EXPECT_EQ(completions, 0);
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(completions, 1);

    root.presentViewController(other, true);  // one at a time
    // The second request is dropped whole: the first controller stays presented and the refused
    // one gets no presenter.
    EXPECT_EQ(root.presentedViewController(), &modal);
    EXPECT_EQ(other.presentingViewController(), nullptr);

    // The presented controller dismissing itself goes through its presenter.
    modal.dismissViewController(false, [&] { ++completions; });
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(modal.presentingViewController(), nullptr);
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(completions, 2);
}

// A key window whose root view controller presents another, the views of both buttons that count
// their taps, and a manual clock.
class AnimatedTransitions : public ::testing::Test {
protected:
    void SetUp() override {
        host::Clock::install(&clock);
        root.setView(countingButton(rootTaps));
        window.setRootViewController(&root);
        modal.setView(countingButton(modalTaps));
    }
    // Runs before the fixture's members are destroyed, so the installed pointer is withdrawn while
    // the clock still exists.
    void TearDown() override { host::Clock::install(nullptr); }

    // The button is as large as the window, so a tap inside the window lands on it whenever its
    // view is in front. The action holds the counter by reference, so the counter has to exist for
    // as long as taps can arrive.
    static std::unique_ptr<host::View> countingButton(int& taps) {
        auto button =
            std::make_unique<host::Button>(host::Button::Type::Custom, host::Rect{{0, 0}, {320, 568}});
        button->setTouchUpInsideAction([&taps] { ++taps; });
        return button;
    }
    // Moving the clock runs nothing by itself. Timers fire before the queue is drained, so that
    // work a timer posts to the queue still runs within the same call.
    void pass(double seconds) {
        clock.advance(seconds);
        host::RunLoop::main().fireTimers();
        host::RunLoop::main().drainMainQueue();
    }
    void tap() { fern_test::tapWindow(window, {160, 300}); }

    host::ManualClock clock;
    // Declared before the controllers and so destroyed after them: both go while the window still
    // exists.
    host::Window window{{{0, 0}, {320, 568}}};
    host::ViewController root;
    host::ViewController modal;
    int rootTaps = 0;
    int modalTaps = 0;
    std::vector<std::string> completed;
};

TEST_F(AnimatedTransitions, TouchesReachNothingUntilTheTransitionEndsAndItsCompletionRuns) {
    root.presentViewController(modal, true, [&] { completed.push_back("presented"); });
    EXPECT_EQ(root.presentedViewController(), &modal);
    pass(0.15);
    tap();
    // The sum of both counters is tested, so a tap that reached either view would show.
    EXPECT_EQ(modalTaps + rootTaps, 0);
    EXPECT_TRUE(completed.empty());
    // 0.15 s and 0.16 s add up to 0.31 s, which is past the end of the transition.
    pass(0.16);
    EXPECT_EQ(completed, std::vector<std::string>{"presented"});
    tap();
    EXPECT_EQ(modalTaps, 1);

    root.dismissViewController(true, [&] { completed.push_back("dismissed"); });
    EXPECT_EQ(root.presentedViewController(), nullptr);
    pass(0.15);
    tap();
    // The 1 is the earlier tap on the presented view; the tap made during the dismissal added
    // nothing.
    EXPECT_EQ(modalTaps + rootTaps, 1);
    EXPECT_EQ(completed.size(), 1u);
    pass(0.16);
    EXPECT_EQ(completed.back(), "dismissed");
    tap();
    EXPECT_EQ(rootTaps, 1);
}

TEST_F(AnimatedTransitions, TheGuardAndTheCompletionLastTheWholeTransition) {
    // The order of the cases matters: the dismissal needs the controller that the first case has
    // presented.
    const struct {
        const char* what;
        std::function<void(host::ViewController::Completion)> transition;
        // A reference, so the check reads the counter as it stands after the tap and not its value
        // when the table was built.
        const int& tapsAfter;
    } cases[] = {
        {"present", [this](auto done) { root.presentViewController(modal, true, std::move(done)); },
         modalTaps},
        {"dismiss", [this](auto done) { root.dismissViewController(true, std::move(done)); }, rootTaps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero for the first case and 1 for the second, since the counters are not reset in
        // between.
        const int before = rootTaps + modalTaps;
        bool completed = false;
        c.transition([&completed] { completed = true; });
        // 0.29 s and then 0.02 s more bracket the end of the transition between 0.29 s and 0.31 s.
        pass(0.29);
        tap();
        EXPECT_EQ(rootTaps + modalTaps, before);
        EXPECT_FALSE(completed);
        pass(0.02);
        EXPECT_TRUE(completed);
        tap();
        EXPECT_EQ(c.tapsAfter, 1);
    }
}

TEST_F(AnimatedTransitions, WithoutAnimationTouchesGoOnAtOnce) {
    root.presentViewController(modal, false);
    // Neither the clock nor the queue is run before this tap, so no guard may be left waiting for
    // them.
    tap();
    EXPECT_EQ(modalTaps, 1);
    root.dismissViewController(false);
    tap();
    EXPECT_EQ(rootTaps, 1);
}

TEST(ViewController, DismissingTakesDownEverythingAbove) {
    host::ViewController root, middle, top;
    root.presentViewController(middle, false);
    middle.presentViewController(top, false);
    // Only the lowest controller is told to dismiss; the link between the two above it has to be
    // cut as well.
    root.dismissViewController(false);
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(middle.presentedViewController(), nullptr);
    EXPECT_EQ(top.presentingViewController(), nullptr);
}

TEST(ViewController, ADestroyedControllerLeavesNoDanglingLinks) {
    host::ViewController root;
    {
        host::ViewController modal;
        root.presentViewController(modal, false);
    }
    EXPECT_EQ(root.presentedViewController(), nullptr);
}

TEST(ViewController, RootViewControllerViewFillsTheWindow) {
    host::Window window({{0, 0}, {320, 568}});
    host::ViewController controller;
    auto view = std::make_unique<host::View>();
    // The controller takes over the view, so a plain pointer is kept for the checks.
    host::View* content = view.get();
    controller.setView(std::move(view));
    window.setRootViewController(&controller);
    EXPECT_EQ(window.rootViewController(), &controller);
    EXPECT_EQ(content->superview(), &window);
    // The view was made without a frame; it gets this size by becoming the root view.
    EXPECT_EQ(content->frame().size, (host::Size{320, 568}));
    window.setRootViewController(nullptr);
    // The view has left the window but still exists, because the controller keeps it.
    EXPECT_EQ(content->superview(), nullptr);
}

TEST(ViewController, DefaultOrientationsLeaveOutUpsideDownOnAPhone) {
    host::ViewController controller;
    // An assertion that stops the test, since the values below are stated for a phone.
    ASSERT_EQ(host::Device::current().idiom, host::Idiom::Phone);
    // 26 is 2 + 8 + 16, so bits 1, 3 and 4 are set and bit 2 is clear.
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(
        controller.shouldAutorotateToInterfaceOrientation(host::Application::InterfaceOrientation::Portrait));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(
        host::Application::InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(controller.prefersStatusBarHidden());
}

}  // namespace
