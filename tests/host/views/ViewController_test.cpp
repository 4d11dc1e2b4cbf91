#include <gtest/gtest.h>

#include <memory>

#include "host/app/Device.h"
#include "host/app/RunLoop.h"
#include "host/views/View.h"
#include "host/views/ViewController.h"
#include "host/views/Window.h"

namespace {

TEST(ViewController, PresentingAndDismissingTakeEffectAtOnceAndCompleteOnTheMainQueue) {
    host::ViewController root;
    host::ViewController modal;
    host::ViewController other;
    int completions = 0;
    root.presentViewController(modal, true, [&] { ++completions; });
    EXPECT_EQ(root.presentedViewController(), &modal);
    EXPECT_EQ(modal.presentingViewController(), &root);
    EXPECT_EQ(completions, 0);
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(completions, 1);

    root.presentViewController(other, true);  // one at a time
    EXPECT_EQ(root.presentedViewController(), &modal);
    EXPECT_EQ(other.presentingViewController(), nullptr);

    // The presented controller dismissing itself goes through its presenter.
    modal.dismissViewController(true, [&] { ++completions; });
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(modal.presentingViewController(), nullptr);
    host::RunLoop::main().drainMainQueue();
    EXPECT_EQ(completions, 2);
}

TEST(ViewController, DismissingTakesDownEverythingAbove) {
    host::ViewController root, middle, top;
    root.presentViewController(middle, false);
    middle.presentViewController(top, false);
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
    host::View* content = view.get();
    controller.setView(std::move(view));
    window.setRootViewController(&controller);
    EXPECT_EQ(window.rootViewController(), &controller);
    EXPECT_EQ(content->superview(), &window);
    EXPECT_EQ(content->frame().size, (host::Size{320, 568}));
    window.setRootViewController(nullptr);
    EXPECT_EQ(content->superview(), nullptr);
}

TEST(ViewController, DefaultOrientationsLeaveOutUpsideDownOnAPhone) {
    host::ViewController controller;
    ASSERT_EQ(host::Device::current().idiom, host::Idiom::Phone);
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(
        controller.shouldAutorotateToInterfaceOrientation(host::Application::InterfaceOrientation::Portrait));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(
        host::Application::InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(controller.prefersStatusBarHidden());
}

}  // namespace
