/*
 * Sends made-up finger taps through SDL's event queue and checks which of two overlapping views
 * hears them, the game's view or the button on top of it. A tap queues a down and an up and then
 * has the main run loop deliver both, so results can be read as soon as it returns. They show up
 * as a count raised by the button's action and a list of phases noted by the game's view; both
 * keep growing over a test unless it clears them.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "host/app/RunLoop.h"
#include "host/views/Button.h"
#include "host/views/ImageView.h"
#include "host/views/Label.h"
#include "host/views/Window.h"

namespace {

// The GL view's stand-in: it notes the touches that reach it.
class GameView : public host::View {
public:
    using View::View;
    std::vector<std::string> heard;
    void touchesBegan(const host::TouchSet&) override { heard.push_back("began"); }
    void touchesEnded(const host::TouchSet&) override { heard.push_back("ended"); }
};

// A 320 x 568 window filled by the game's view, with a button lying over it.
class TouchThroughOverlays : public ::testing::Test {
protected:
    void SetUp() override {
        window.addSubview(game);
        game.addSubview(button);
        button.setTouchUpInsideAction([this] { ++taps; });
        window.makeKeyAndVisible();
        // Drops whatever SDL queued while the window was being shown, so that a test starts from
        // its own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // A tap of one finger at the point (x, y) of the screen.
    void tap(double x, double y) {
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.touchId = 3;
            event.tfinger.fingerId = 1;
            // SDL gives finger positions as fractions of the window, so x 150 is sent as 150 / 320
            // = 0.46875.
            event.tfinger.x = static_cast<float>(x / 320);
            event.tfinger.y = static_cast<float>(y / 568);
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        host::RunLoop::main().processEvents();
    }

    host::Window window{{{0, 0}, {320, 568}}};
    GameView game{{{0, 0}, {320, 568}}};
    // Covers x 100 to 220 and y 0 to 40, so (150, 20) falls on it and (150, 300) on the game
    // alone.
    host::Button button{host::Button::Type::Custom, {{100, 0}, {120, 40}}};
    int taps = 0;
};

TEST_F(TouchThroughOverlays, TheFrontMostViewTakesTheTouchAndTheGameDoesNotHearIt) {
    tap(150, 20);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(game.heard.empty());

    // The list is still empty here, so the one pair expected below comes from this tap alone.
    tap(150, 300);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(game.heard, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(TouchThroughOverlays, HiddenSeeThroughAndNonInteractiveViewsLetTouchesThrough) {
    const struct {
        const char* what;
        void (*set)(host::Button&, bool);
    } cases[] = {
        {"hidden", [](host::Button& b, bool on) { b.setHidden(on); }},
        {"alpha 0", [](host::Button& b, bool on) { b.setAlpha(on ? 0.0 : 1.0); }},
        {"interaction off", [](host::Button& b, bool on) { b.setUserInteractionEnabled(!on); }},
    };
    for (const auto& c : cases) {
        game.heard.clear();
        c.set(button, true);
        tap(150, 20);
        EXPECT_EQ(taps, 0) << c.what;
        EXPECT_EQ(game.heard, (std::vector<std::string>{"began", "ended"})) << c.what;
        // Undone before the next case, so that each setting is tried by itself on an otherwise
        // ordinary button.
        c.set(button, false);
    }
    // Nearly clear still counts as there.
    button.setAlpha(0.05);
    tap(150, 20);
    EXPECT_EQ(taps, 1);
}

TEST_F(TouchThroughOverlays, PicturesAndLabelsOverTheGameDoNotCatchTouches) {
    host::ImageView picture({{0, 100}, {320, 50}});
    host::Label caption({{0, 200}, {320, 50}});
    game.addSubview(picture);
    game.addSubview(caption);
    tap(10, 120);
    tap(10, 220);
    // Two taps, each heard as a began and an ended.
    EXPECT_EQ(game.heard.size(), 4u);
}

TEST_F(TouchThroughOverlays, ATransformedViewIsHitWhereItIsDrawn) {
    // Scaled to 1.2 about its centre (160, 20): it reaches from x 88 to 232 and from y -4 to 44.
    button.setTransform(host::AffineTransform::scale(1.2, 1.2));
    // Outside the untransformed frame, which ends at x 100 on the left and y 40 at the bottom, but
    // inside the enlarged one.
    tap(95, 42);
    EXPECT_EQ(taps, 1);
    button.setTransform(host::AffineTransform::scale(0.5, 0.5));
    // At half size the button reaches from x 130 to 190 and from y 10 to 30. This point is in its
    // untransformed frame but no longer on what is drawn, so the game hears it.
    tap(110, 20);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(game.heard, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace
