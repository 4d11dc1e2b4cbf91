/*
 * Checks the view tree: when layout runs, how large a GL drawable gets, how parent and child links
 * survive destruction, and which view a touch finds. Views are linked by address and not owned by
 * their parent, so most of them simply live on the test's stack. Layout is driven either directly
 * or by stepping the run loop.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/gl/GLLayer.h"
#include "host/app/RunLoop.h"
#include "host/views/Window.h"

namespace {

class LayoutCountingView : public host::View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

TEST(View, LayoutRunsOnceWhenAskedAndAfterASizeChange) {
    LayoutCountingView view({{0, 0}, {10, 10}});
    view.layoutIfNeeded();
    view.layoutIfNeeded();
    // A new view starts out needing layout, which the first call does; the second finds nothing
    // pending.
    EXPECT_EQ(view.layouts, 1);

    view.setFrame({{5, 5}, {10, 10}});  // moved only
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 1);
    view.setFrame({{5, 5}, {20, 10}});
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 2);
    // Asks for a layout although the size stays the same.
    view.setNeedsLayout();
    view.layoutIfNeeded();
    EXPECT_EQ(view.layouts, 3);
}

TEST(View, VisibleWindowsAreLaidOutByTheRunLoop) {
    host::Window window;
    LayoutCountingView inside({{0, 0}, {10, 10}});
    window.addSubview(inside);
    host::RunLoop::main().step();
    EXPECT_EQ(inside.layouts, 0) << "a window that is not visible is not laid out";
    window.makeKeyAndVisible();
    // Two steps with a single layout expected, so a step must not lay out a view that has nothing
    // pending.
    host::RunLoop::main().step();
    host::RunLoop::main().step();
    EXPECT_EQ(inside.layouts, 1);
}

TEST(View, GLLayerDrawableIsBoundsTimesScale) {
    host::View plain;
    EXPECT_EQ(plain.glLayer(), nullptr);

    host::View view({{10, 20}, {320, 568}}, host::View::Backing::GL);
    view.setContentScaleFactor(2);
    // 320 × 2 = 640 and 568 × 2 = 1136; the view's origin plays no part.
    EXPECT_EQ(view.glLayer()->drawableWidth(), 640);
    EXPECT_EQ(view.glLayer()->drawableHeight(), 1136);
    view.setContentScaleFactor(3);
    view.setFrame({{0, 0}, {414, -1}});
    // 414 × 3 = 1242, while the height of -1 is held at 0 instead of becoming -3.
    EXPECT_EQ(view.glLayer()->drawableWidth(), 1242);
    EXPECT_EQ(view.glLayer()->drawableHeight(), 0);
}

TEST(View, TreeSurvivesEitherEndBeingDestroyed) {
    auto parent = std::make_unique<host::View>();
    host::View child;
    host::View other;
    parent->addSubview(child);
    parent->addSubview(other);
    other.addSubview(child);  // moves it
    // A view has one superview at a time, so adding the child elsewhere took it out of this list.
    EXPECT_EQ(parent->subviews().size(), 1u);
    EXPECT_EQ(child.superview(), &other);
    parent.reset();
    EXPECT_EQ(other.superview(), nullptr);
    {
        host::View shortLived;
        other.addSubview(shortLived);
    }
    // The view destroyed at the end of the block has removed itself from its superview's list.
    EXPECT_EQ(other.subviews(), (std::vector<host::View*>{&child}));
}

TEST(View, HitTestFindsTheFrontMostViewAndConvertsPoints) {
    host::Window window({{0, 0}, {320, 568}});
    host::View back({{10, 10}, {100, 100}});
    host::View front({{50, 50}, {100, 100}});
    host::View nested({{5, 5}, {10, 10}});
    window.addSubview(back);
    window.addSubview(front);
    back.addSubview(nested);
    // The point lies in both views, which span 10 to 110 and 50 to 150; the one added later is in
    // front.
    EXPECT_EQ(window.hitTest({70, 70}), &front);
    // (20, 20) is (10, 10) inside the back view, where the nested view spans 5 to 15.
    EXPECT_EQ(window.hitTest({20, 20}), &nested);
    EXPECT_EQ(window.hitTest({300, 500}), &window);
    EXPECT_EQ(window.hitTest({-1, 5}), nullptr);
    // A view all but invisible lets touches through to what lies behind it.
    front.setAlpha(0.005);
    EXPECT_EQ(window.hitTest({70, 70}), &back);
    front.setAlpha(0.01);
    // The limit itself still counts as visible: 0.01 takes the touch, 0.005 does not.
    EXPECT_EQ(window.hitTest({70, 70}), &front);
    // The nested view starts at (10 + 5, 10 + 5) = (15, 15) in the window, which leaves (5, 6).
    const host::Point local = nested.convertFromWindow({20, 21});
    EXPECT_DOUBLE_EQ(local.x, 5);
    EXPECT_DOUBLE_EQ(local.y, 6);
    EXPECT_EQ(nested.window(), &window);
}

}  // namespace
