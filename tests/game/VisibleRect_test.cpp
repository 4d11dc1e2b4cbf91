/*
 * Checks that the bottom centre and the centre are taken from the GL view's visible rectangle,
 * first with its origin at zero and then with it moved up.
 */
#include <gtest/gtest.h>

#include "base/Director.h"
#include "game/AppMacros.h"
#include "game/VisibleRect.h"
#include "support/DirectorFixtures.h"

TEST(VisibleRect, PointsFollowTheVisibleRectangleOfThePolicy) {
    fern_test::TestApplication application;
    fern::Director* director = fern::Director::getInstance();
    auto* view = fern_test::RecordingGLView::create(640, 1136);
    director->setOpenGLView(view);

    view->setDesignResolutionSize(640, 1136, fern::ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(getVisibleBottomCenter(), fern::Vec2(320, 0));
    EXPECT_EQ(getVisibleCenter(), fern::Vec2(320, 568));

    // Cropping the canvas to the screen moves the visible origin up.
    view->setDesignResolutionSize(designResolutionSize.width, 1200, fern::ResolutionPolicy::NO_BORDER);
    // The expected points come from the view's own rectangle, so they hold for whatever width the
    // design has. With an origin still at zero, a helper that ignored the origin would pass as
    // well, hence the assertion.
    const fern::Rect visible = view->getVisibleRect();
    ASSERT_GT(visible.origin.y, 0.0f);
    EXPECT_EQ(getVisibleBottomCenter(),
              fern::Vec2(visible.origin.x + visible.size.width / 2, visible.origin.y));
    EXPECT_EQ(getVisibleCenter(), fern::Vec2(visible.origin.x + visible.size.width / 2,
                                             visible.origin.y + visible.size.height / 2));
}
