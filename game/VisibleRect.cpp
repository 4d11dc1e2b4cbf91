/*
 * Gives reference points of the visible area, re-reading the rectangle through readVisibleRect
 * before each result.
 */
#include "game/VisibleRect.h"

#include "base/Director.h"
#include "base/ResetRegistry.h"
#include "math/Geometry.h"
#include "platform/GLView.h"

namespace {

// The last visible rectangle read.
fern::Rect s_visibleRect;

// A new process has read none.
const fern::LaunchStepRegistration s_launchStep(fern::LaunchStep::VISIBLE_RECT,
                                                [] { s_visibleRect = fern::Rect(); });

// Without a GL view the last rectangle stays in use; in a new process that is an empty one.
void readVisibleRect() {
    if (fern::GLView* view = fern::Director::getInstance()->getOpenGLView())
        s_visibleRect = view->getVisibleRect();
}

}  // namespace

fern::Vec2 getVisibleBottomCenter() {
    readVisibleRect();
    return fern::Vec2(s_visibleRect.origin.x + s_visibleRect.size.width / 2, s_visibleRect.origin.y);
}

// Origin (0, 80) and size 640 × 960 give (320, 560).
fern::Vec2 getVisibleCenter() {
    readVisibleRect();
    return fern::Vec2(s_visibleRect.origin.x + s_visibleRect.size.width / 2,
                      s_visibleRect.origin.y + s_visibleRect.size.height / 2);
}
