#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>

#include "host/app/Application.h"
#include "host/app/Clock.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/views/AlertView.h"
#include "support/PlatformFixtures.h"

namespace {

// Counts every touch event delivered to it, of any phase.
class CountingView : public host::View {
public:
    using View::View;
    int deliveries = 0;

    void touchesBegan(const host::TouchSet&) override { ++deliveries; }
    void touchesMoved(const host::TouchSet&) override { ++deliveries; }
    void touchesEnded(const host::TouchSet&) override { ++deliveries; }
    void touchesCancelled(const host::TouchSet&) override { ++deliveries; }
};

// The key window of a 320 x 568 screen, covered by a view that counts what reaches it, on a manual clock.
class TouchGuard : public ::testing::Test {
protected:
    void SetUp() override {
        host::Clock::install(&clock);
        host::Application::shared().setURLOpenAnswer([](const std::string&) { return true; });
        presenting.root.view()->addSubview(game);
    }
    void TearDown() override {
        host::Application::shared().setURLOpenAnswer(nullptr);
        host::RunLoop::main().drainMainQueue();
        host::Clock::install(nullptr);
    }

    // A finger going down or up at the middle of the screen.
    void finger(Uint32 type) {
        const host::Point middle{160, 284};
        const host::Size screen = host::Screen::main().bounds().size;
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 9;
        event.tfinger.fingerId = 1;
        event.tfinger.x = static_cast<float>(middle.x / screen.width);
        event.tfinger.y = static_cast<float>(middle.y / screen.height);
        event.tfinger.pressure = 1;
        presenting.window.handleTouchEvent(event);
    }

    host::ManualClock clock;
    fern_test::PresentingWindow presenting;
    CountingView game{{{0, 0}, {320, 568}}};
};

// What starts the guard: an alert taken down by a tap (as the platform animates it), or a link opened.
void takeDownAnAlert() {
    auto alert = host::AlertView::create("", "Message", nullptr, "OK", {});
    alert->show();
    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
    ASSERT_FALSE(alert->isVisible());
}

void openALink() {
    ASSERT_TRUE(host::Application::shared().openURL("https://example.org/"));
}

// A touch that begins inside the guard reaches nothing, even when it ends after it; one that begins after
// it lands.
TEST_F(TouchGuard, ATouchThatBeginsWhileTheGameIsAwayReachesNothing) {
    const struct {
        const char* what;
        std::function<void()> guard;
        double begins;  // seconds after the guard started
        double ends;
        bool lands;
    } cases[] = {
        {"an alert taken down", takeDownAnAlert, 0.29, 0.29, false},
        {"an alert taken down", takeDownAnAlert, 0.31, 0.31, true},
        {"an alert taken down", takeDownAnAlert, 0.2, 0.5, false},
        {"a link opened", openALink, 0.9, 0.9, false},
        {"a link opened", openALink, 1.01, 1.01, true},
        {"a link opened", openALink, 0.9, 1.2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", a touch from " + std::to_string(c.begins) + " s to " +
                     std::to_string(c.ends) + " s");
        // Each case away from the one before, whose guard has ended.
        clock.advance(10);
        c.guard();
        game.deliveries = 0;
        clock.advance(c.begins);
        finger(SDL_FINGERDOWN);
        clock.advance(c.ends - c.begins);
        finger(SDL_FINGERUP);
        EXPECT_EQ(game.deliveries, c.lands ? 2 : 0);
    }
}

}  // namespace
