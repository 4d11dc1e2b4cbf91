/*
 * Feeds made-up SDL mouse and finger events through the main run loop and checks the touches that
 * a view receives: phase, id and position in the view's own points. The push helpers do no more
 * than queue events, so a test must run the loop before it looks at what was recorded. Mouse
 * positions are given in points of the window, finger positions as fractions of its size, and both
 * end up in the same list of plain records.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "host/app/Application.h"
#include "host/app/RunLoop.h"
#include "host/views/Window.h"

namespace {

// One touch as it was at the moment of delivery, copied out so that later changes to the touch
// cannot alter what was noted.
struct Received {
    std::string phase;
    std::uintptr_t id;
    double x;
    double y;
};

class RecordingView : public host::View {
public:
    using View::View;
    std::vector<Received> received;

    void touchesBegan(const host::TouchSet& t) override { record("began", t); }
    void touchesMoved(const host::TouchSet& t) override { record("moved", t); }
    void touchesEnded(const host::TouchSet& t) override { record("ended", t); }
    void touchesCancelled(const host::TouchSet& t) override { record("cancelled", t); }

private:
    void record(const char* phase, const host::TouchSet& touches) {
        // A set with several touches adds one entry for each, so sizes checked in the tests count
        // touches and not calls.
        for (const host::Touch& touch : touches)
            received.push_back({phase, touch.id, touch.location.x, touch.location.y});
    }
};

// The default device: a 320 x 568 point screen; the window covers it.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.addSubview(view);
        window.makeKeyAndVisible();
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_EVENTS));
        // Events left from showing the window would otherwise be handled along with those of the
        // test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    static void pushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union, and motion and button events lay out their fields differently, so
        // the part filled in has to match the type.
        if (type == SDL_MOUSEMOTION) {
            event.motion.which = which;
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.which = which;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // Here x and y run from 0 to 1 across the window. The device matters where it is
    // SDL_MOUSE_TOUCHID, SDL's mark for a finger event made from the mouse.
    static void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = device;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    host::Window window;
    // Lies away from the window's corner so that a missing conversion shows: view points are
    // window points less (20, 40).
    RecordingView view{{{20, 40}, {200, 300}}};
};

TEST_F(TouchTest, MouseDragBecomesOneTouchInTheViewsPoints) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 120, 240);
    pushMouse(SDL_MOUSEMOTION, 130, 250);
    pushMouse(SDL_MOUSEBUTTONUP, 140, 260);
    host::RunLoop::main().step();

    ASSERT_EQ(view.received.size(), 3u);
    const char* phases[] = {"began", "moved", "ended"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.received[i].phase, phases[i]);
        EXPECT_EQ(view.received[i].id, view.received[0].id);
        // The press at (120, 240) becomes (100, 200) in the view, and each later event is 10
        // points further both ways.
        EXPECT_DOUBLE_EQ(view.received[i].x, 100 + 10 * i);
        EXPECT_DOUBLE_EQ(view.received[i].y, 200 + 10 * i);
    }
    EXPECT_NE(view.received[0].id, 0u);
}

TEST_F(TouchTest, FingersAreTouchesWithTheirOwnIdsWhenMultipleTouchIsEnabled) {
    view.setMultipleTouchEnabled(true);
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    pushFinger(SDL_FINGERDOWN, 2, 0.25f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 2, 0.25f, 0.75f);
    pushFinger(SDL_FINGERUP, 1, 0.5f, 0.25f);
    pushFinger(SDL_FINGERUP, 2, 0.25f, 0.75f);
    host::RunLoop::main().step();

    ASSERT_EQ(view.received.size(), 5u);
    const Received& first = view.received[0];
    const Received& second = view.received[1];
    EXPECT_NE(first.id, second.id);
    // 0.5 of 320 is 160 and 0.25 of 568 is 142, less the view's origin. These fractions are exact
    // in a float, which lets the comparison be strict.
    EXPECT_DOUBLE_EQ(first.x, 160 - 20);
    EXPECT_DOUBLE_EQ(first.y, 142 - 40);
    EXPECT_EQ(view.received[2].phase, "moved");
    EXPECT_EQ(view.received[2].id, second.id);
    EXPECT_DOUBLE_EQ(view.received[2].y, 426 - 40);
    EXPECT_EQ(view.received[3].phase, "ended");
    // Lifting the first finger ends its own touch while the second goes on under the id it began
    // with.
    EXPECT_EQ(view.received[3].id, first.id);
    EXPECT_EQ(view.received[4].id, second.id);

    // A new finger later gets a new id, even with the same SDL finger id.
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    host::RunLoop::main().processEvents();
    ASSERT_EQ(view.received.size(), 6u);
    EXPECT_NE(view.received[5].id, first.id);
}

TEST_F(TouchTest, SecondFingerIsIgnoredWithoutMultipleTouch) {
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    // At (160, 284) this finger is inside the view too, so it is left out because another touch is
    // under way, not because it missed.
    pushFinger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 2, 0.5f, 0.6f);
    pushFinger(SDL_FINGERUP, 2, 0.5f, 0.6f);
    pushFinger(SDL_FINGERUP, 1, 0.5f, 0.25f);
    host::RunLoop::main().processEvents();
    ASSERT_EQ(view.received.size(), 2u);
    EXPECT_EQ(view.received[0].phase, "began");
    EXPECT_EQ(view.received[1].phase, "ended");
}

TEST_F(TouchTest, TouchStaysWithItsViewAndOutsideTouchesGoToTheWindow) {
    // Placed at the view's corner, so its origin is (20, 40) in the window.
    RecordingView front{{{0, 0}, {50, 50}}};
    view.addSubview(front);
    pushMouse(SDL_MOUSEBUTTONDOWN, 30, 50);  // in `front` at (10, 10)
    pushMouse(SDL_MOUSEMOTION, 300, 500);    // far outside it
    pushMouse(SDL_MOUSEBUTTONUP, 300, 500);
    pushFinger(SDL_FINGERDOWN, 1, 0.9f, 0.9f);  // outside `view`: the window itself
    host::RunLoop::main().processEvents();

    // The touch goes to the front view alone; the view beneath hears neither the drag nor the
    // finger at (288, 511.2), which lies beyond its edges.
    EXPECT_TRUE(view.received.empty());
    ASSERT_EQ(front.received.size(), 3u);
    EXPECT_DOUBLE_EQ(front.received[0].x, 10);
    EXPECT_DOUBLE_EQ(front.received[0].y, 10);
    // The drag ends at (300, 500) in the window, which is (280, 460) from the front view's origin.
    // Positions are not clamped to its 50 x 50 size.
    EXPECT_DOUBLE_EQ(front.received[2].x, 280);
    EXPECT_DOUBLE_EQ(front.received[2].y, 460);
}

TEST_F(TouchTest, MouseEventsMadeUpFromTouchesAreIgnored) {
    // Both this point and the finger's, (160, 284), are inside the view, so the source marks are
    // what keep them out.
    pushMouse(SDL_MOUSEBUTTONDOWN, 120, 240, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    host::RunLoop::main().processEvents();
    EXPECT_TRUE(view.received.empty());
}

TEST_F(TouchTest, GoingToTheBackgroundCancelsTouchesAtTheirLastPlace) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 120, 240);
    pushMouse(SDL_MOUSEMOTION, 125, 245);
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&background);
    // By now the touch has been cancelled, so this release adds no fourth entry.
    pushMouse(SDL_MOUSEBUTTONUP, 130, 250);
    host::RunLoop::main().processEvents();

    ASSERT_EQ(view.received.size(), 3u);
    EXPECT_EQ(view.received[2].phase, "cancelled");
    // 125 - 20: the place of the last move, not of the release at x 130.
    EXPECT_DOUBLE_EQ(view.received[2].x, 105);
    EXPECT_TRUE(host::Application::shared().isInBackground());
}

TEST_F(TouchTest, ViewRemovedDuringATouchHearsNoMore) {
    pushMouse(SDL_MOUSEBUTTONDOWN, 120, 240);
    // The press has to be delivered before the view is removed; left in the queue, it would find
    // no view there to begin a touch in.
    host::RunLoop::main().processEvents();
    view.removeFromSuperview();
    pushMouse(SDL_MOUSEMOTION, 125, 245);
    pushMouse(SDL_MOUSEBUTTONUP, 130, 250);
    host::RunLoop::main().processEvents();
    // The one entry is the began; removal brings no cancelled either.
    ASSERT_EQ(view.received.size(), 1u);
}

}  // namespace
