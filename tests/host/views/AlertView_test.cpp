#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/input/TextInput.h"
#include "host/views/AlertView.h"
#include "host/views/Button.h"
#include "host/views/Label.h"
#include "host/views/TextField.h"
#include "host/views/TextRenderer.h"
#include "host/views/Window.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "support/OverlayFixture.h"
#include "support/MainQueue.h"
#include "support/PlatformFixtures.h"
#include "support/TextRuns.h"

namespace {

class RecordingDelegate : public host::AlertViewDelegate {
public:
    std::vector<std::string> taps;
    void alertViewClickedButtonAtIndex(host::AlertView& alert, long index) override {
        taps.push_back("delegate " + std::to_string(alert.tag()) + ":" + std::to_string(index));
    }
};

TEST(AlertView, CancelButtonComesFirstAndEmptyTitlesAddNone) {
    auto alert = host::AlertView::create("t", "m", nullptr, "cancel", {"one", "", "two"});
    ASSERT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "one");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "two");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");

    auto noCancel = host::AlertView::create("", "", nullptr, "", {"ok"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->buttonTitleAtIndex(0), "ok");
}

TEST(AlertView, TheStyleGivesTheAlertItsTextFields) {
    using Style = host::AlertView::Style;
    struct Case {
        Style style;
        std::vector<bool> secure;  // one entry per field
    };
    const Case cases[] = {
        {Style::Default, {}},
        {Style::PlainTextInput, {false}},
        {Style::SecureTextInput, {true}},
        {Style::LoginAndPasswordInput, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto alert = host::AlertView::create("t", "", nullptr, "ok", {});
        alert->setAlertViewStyle(c.style);
        const long count = static_cast<long>(c.secure.size());
        for (long i = 0; i < count; ++i) {
            host::TextField* field = alert->textFieldAtIndex(i);
            ASSERT_NE(field, nullptr) << i;
            EXPECT_EQ(field->isSecureTextEntry(), c.secure[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(alert->textFieldAtIndex(i), field) << "the same field each time";
        }
        EXPECT_EQ(alert->textFieldAtIndex(-1), nullptr);
        EXPECT_EQ(alert->textFieldAtIndex(count), nullptr);
        EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
    }

    // Back to the default style: no field is left.
    auto alert = host::AlertView::create("t", "", nullptr, "ok", {});
    alert->setAlertViewStyle(Style::LoginAndPasswordInput);
    alert->setAlertViewStyle(Style::Default);
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
}

TEST(AlertView, ShownAlertsStackUntilTappedAndATapTellsDelegateThenHandlerOnce) {
    RecordingDelegate delegate;
    auto first = host::AlertView::create("first", "", &delegate, "no", {"yes"});
    first->setTag(7);
    first->setClickHandler(
        [&](host::AlertView&, long index) { delegate.taps.push_back("handler " + std::to_string(index)); });
    auto second = host::AlertView::create("second", "", nullptr, "ok", {});
    first->show();
    second->show();
    first->show();  // already up: not shown twice
    ASSERT_EQ(host::AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(host::AlertView::visibleAlerts()[0], first);
    EXPECT_EQ(host::AlertView::visibleAlerts()[1], second);

    first->dismissWithClickedButtonIndex(1, true);
    first->dismissWithClickedButtonIndex(0, true);  // no longer up
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"delegate 7:1", "handler 1"}));
    EXPECT_FALSE(first->isVisible());
    ASSERT_EQ(host::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(host::AlertView::visibleAlerts()[0], second);
    second->dismissWithClickedButtonIndex(0, false);
}

// Answers the alert again from inside its answer, as a careless caller might; a guard keeps a relapse
// from running the stack out.
class AnsweringAgainDelegate : public host::AlertViewDelegate {
public:
    std::vector<bool> visibleWhenTold;
    void alertViewClickedButtonAtIndex(host::AlertView& alert, long index) override {
        visibleWhenTold.push_back(alert.isVisible());
        if (visibleWhenTold.size() < 50) alert.dismissWithClickedButtonIndex(index, true);
    }
};

TEST(AlertView, AnAlertIsDownBeforeItsDelegateAndHandlerHearOfTheTap) {
    AnsweringAgainDelegate delegate;
    auto alert = host::AlertView::create("again", "", &delegate, "ok", {});
    int handled = 0;
    alert->setClickHandler([&](host::AlertView& answered, long index) {
        ++handled;
        if (handled < 50) answered.dismissWithClickedButtonIndex(index, true);
    });
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate.visibleWhenTold, std::vector<bool>{false});
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(host::AlertView::visibleAlerts().empty());
}

TEST(AlertView, ThePlatformKeepsAShownAlertAliveUntilItIsTapped) {
    std::weak_ptr<host::AlertView> watched;
    {
        auto alert = host::AlertView::create("", "kept", nullptr, "ok", {});
        watched = alert;
        alert->show();
    }
    ASSERT_FALSE(watched.expired());
    watched.lock()->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(watched.expired());
}

// The key window of a 320 x 568 phone, covered by a button that counts its taps (what lies under an
// alert), and a manual clock.
class AlertTakenDown : public ::testing::Test {
protected:
    void SetUp() override {
        dismissAll();
        host::Clock::install(&clock);
        under.setTouchUpInsideAction([this] { ++tapsUnder; });
        window.addSubview(under);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        dismissAll();
        host::RunLoop::main().drainMainQueue();
        host::Clock::install(nullptr);
    }
    // Takes down, unanswered, the alerts that are up (also those a test before this one left).
    static void dismissAll() {
        for (const auto& alert : host::AlertView::visibleAlerts()) {
            alert->setDelegate(nullptr);
            alert->setClickHandler(nullptr);
            alert->dismissWithClickedButtonIndex(0, false);
        }
    }
    void pass(double seconds) {
        clock.advance(seconds);
        host::RunLoop::main().fireTimers();
        host::RunLoop::main().drainMainQueue();
    }
    // Where the player's finger lands on the alert's button of that title.
    static host::Point buttonOf(const host::AlertView& alert, const std::string& title) {
        host::Button* button = alert.drawnView() ? fern_test::findButton(*alert.drawnView(), title) : nullptr;
        EXPECT_NE(button, nullptr) << title;
        return button ? fern_test::middleInWindow(*button) : host::Point{-1, -1};
    }

    host::ManualClock clock;
    host::Window window{{{0, 0}, {320, 568}}};
    host::Button under{host::Button::Type::Custom, {{0, 0}, {320, 568}}};
    int tapsUnder = 0;
    RecordingDelegate delegate;
};

TEST_F(AlertTakenDown, ASecondQuickTapOnAButtonReachesNothingUnderTheAlert) {
    const struct {
        std::vector<std::string> others;
        std::string tapped;
        std::string answer;
    } cases[] = {
        {{"OK"}, "Cancel", "delegate 0:0"},
        {{"OK"}, "OK", "delegate 0:1"},
        {{"Ranks", "Again"}, "Cancel", "delegate 0:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped + " of " + std::to_string(c.others.size() + 1));
        delegate.taps.clear();
        tapsUnder = 0;
        auto alert = host::AlertView::create("", "Message", &delegate, "Cancel", c.others);
        alert->show();
        const host::Point place = buttonOf(*alert, c.tapped);
        fern_test::tapWindow(window, place);
        EXPECT_EQ(delegate.taps, std::vector<std::string>{c.answer});
        EXPECT_FALSE(alert->isVisible());
        pass(0.15);
        fern_test::tapWindow(window, place);
        EXPECT_EQ(tapsUnder, 0);
        pass(0.35);
        fern_test::tapWindow(window, place);
        EXPECT_EQ(tapsUnder, 1);
        EXPECT_EQ(delegate.taps.size(), 1u);
    }

    // Answered by a call without animation, it lets the next touch through at once.
    auto alert = host::AlertView::create("", "Message", &delegate, "Cancel", {});
    alert->show();
    alert->dismissWithClickedButtonIndex(0, false);
    fern_test::tapWindow(window, {160, 284});
    EXPECT_EQ(tapsUnder, 2);
}

TEST_F(AlertTakenDown, ASecondQuickTapDoesNotAnswerTheAlertThatComesUpUnderIt) {
    auto first = host::AlertView::create("", "first", &delegate, "No", {"Yes"});
    first->setTag(1);
    auto second = host::AlertView::create("", "second", &delegate, "Cancel", {"OK"});
    second->setTag(2);
    first->show();
    second->show();
    const host::Point place = buttonOf(*second, "Cancel");
    fern_test::tapWindow(window, place);
    // The first one is up again, its "No" where "Cancel" was.
    const host::Point no = buttonOf(*first, "No");
    ASSERT_EQ(no.x, place.x);
    ASSERT_EQ(no.y, place.y);
    pass(0.15);
    fern_test::tapWindow(window, place);
    EXPECT_EQ(delegate.taps, std::vector<std::string>{"delegate 2:0"});
    EXPECT_TRUE(first->isVisible());
    pass(0.35);
    fern_test::tapWindow(window, place);
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"delegate 2:0", "delegate 1:0"}));
    EXPECT_EQ(tapsUnder, 0);
}

// The game's GL view filling the key window of a 320 x 568 phone at scale 2; the engine's frame is plain
// blue.
class AlertOverGame : public OverlayFixture {
protected:
    void SetUp() override {
        // Alerts a test before this one in the process left up.
        for (const auto& alert : host::AlertView::visibleAlerts()) {
            alert->setDelegate(nullptr);
            alert->setClickHandler(nullptr);
            alert->dismissWithClickedButtonIndex(0, false);
        }
        OverlayFixture::SetUp();
        host::Clock::install(&clock);
        window.addSubview(eaglView());
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        // A test that stopped early may have left an alert up whose delegate is gone.
        for (const auto& alert : host::AlertView::visibleAlerts()) {
            alert->setDelegate(nullptr);
            alert->setClickHandler(nullptr);
            alert->dismissWithClickedButtonIndex(0, false);
        }
        fern_test::runMainQueueFor(0.01);
        eaglView().removeFromSuperview();
        host::Clock::install(nullptr);
        OverlayFixture::TearDown();
    }

    // Lets an alert that was tapped finish going down: touches reach the screen again.
    void letTheAlertGo() {
        clock.advance(0.3);
        host::RunLoop::main().fireTimers();
        host::RunLoop::main().drainMainQueue();
    }

    static bool near(const Pixel& a, const Pixel& b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
    // The rows (in points) where the alert's box crosses the column x: its top and its bottom.
    std::pair<double, double> boxRows(double x) const {
        double top = -1, bottom = -1;
        for (double y = 0; y < 568; y += 0.5) {
            if (!near(at(x, y), kBox)) continue;
            if (top < 0) top = y;
            bottom = y + 0.5;
        }
        return {top, bottom};
    }

    // The rows (in points) where the column x crosses a white stretch inside the alert's box: one
    // (top, bottom) per text field.
    std::vector<std::pair<double, double>> whiteStretches(double x) const {
        std::vector<std::pair<double, double>> stretches;
        bool inside = false;
        for (double y = 0; y < 568; y += 0.5) {
            const bool white = near(at(x, y), kWhite);
            if (white && !inside) stretches.push_back({y, y + 0.5});
            if (white) stretches.back().second = y + 0.5;
            inside = white;
        }
        return stretches;
    }
    static void type(const std::string& text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
        host::TextInput::shared().handleEvent(event);
    }

    static constexpr Pixel kBlue{0, 0, 255, 255};
    static constexpr Pixel kWhite{255, 255, 255, 255};
    // The game's blue under the platform's dimming, and the box of the alert.
    static constexpr Pixel kDimmedBlue{0, 0, 153, 255};
    static constexpr Pixel kBox{247, 247, 247, 255};
    static constexpr Pixel kTint{0, 122, 255, 255};
    host::ManualClock clock;
    host::Window window{{{0, 0}, {320, 568}}};
    RecordingDelegate delegate;
};

TEST_F(AlertOverGame, TheAlertIsDrawnOverTheRunningGameAndATapOnAButtonTellsTheDelegateItsIndex) {
    auto alert =
        host::AlertView::create("Tarnhop", "A new level is out.\nPlay it now?", &delegate, "Cancel", {"OK"});
    alert->setTag(3);
    alert->show();
    // The frames go on while the alert is up.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(near(at(5, 5), kDimmedBlue)) << at(5, 5);
    EXPECT_TRUE(near(at(315, 563), kDimmedBlue)) << at(315, 563);
    // A box 270 points wide in the middle of the screen.
    const auto [top, bottom] = boxRows(30);
    ASSERT_GT(top, 100);
    ASSERT_LT(bottom, 468);
    EXPECT_NEAR((top + bottom) / 2, 284, 1);
    EXPECT_TRUE(near(at(26, (top + bottom) / 2), kBox));
    EXPECT_TRUE(near(at(24, (top + bottom) / 2), kDimmedBlue));
    EXPECT_TRUE(near(at(294, (top + bottom) / 2), kBox));
    EXPECT_TRUE(near(at(296, (top + bottom) / 2), kDimmedBlue));
    // The title and the message in dark letters over the buttons' row; the two buttons' titles in the
    // tint, one in each half of the row.
    const Pixel ink{0, 0, 0, 255};
    EXPECT_GT(count({{40, top}, {240, bottom - top - 44}}, ink, 90), 50);
    EXPECT_EQ(count({{25, bottom - 44}, {270, 44}}, ink, 90), 0);
    EXPECT_GT(count({{25, bottom - 44}, {135, 44}}, kTint, 60), 20);
    EXPECT_GT(count({{160, bottom - 44}, {135, 44}}, kTint, 60), 20);

    // Touches outside the buttons go to no one: not the game, not the alert.
    EXPECT_NE(window.hitTest({5, 5}), &eaglView());
    fern_test::tapWindow(window, {5, 5});
    fern_test::tapWindow(window, {160, top + 10});
    EXPECT_TRUE(delegate.taps.empty());
    ASSERT_TRUE(alert->isVisible());

    // The right-hand button, OK, is index 1.
    fern_test::tapWindow(window, {25 + 135 + 67, bottom - 22});
    EXPECT_EQ(delegate.taps, std::vector<std::string>{"delegate 3:1"});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(host::AlertView::visibleAlerts().empty());
    frame();
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(160, (top + bottom) / 2), kBlue);
    EXPECT_EQ(window.hitTest({5, 5}), &eaglView());
}

TEST_F(AlertOverGame, AnAlertOfATextInputStyleShowsItsFieldsInTheBoxAndTheBoxGrowsByThem) {
    using Style = host::AlertView::Style;
    struct Case {
        Style style;
        size_t fields;
    };
    const Case cases[] = {
        {Style::Default, 0},
        {Style::PlainTextInput, 1},
        {Style::SecureTextInput, 1},
        {Style::LoginAndPasswordInput, 2},
    };
    double defaultHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto alert = host::AlertView::create("Sign in", "Your name, please.", &delegate, "Cancel", {"OK"});
        alert->setAlertViewStyle(c.style);
        alert->show();
        frame();
        const auto [top, bottom] = boxRows(30);
        ASSERT_GT(top, 0);
        // White fields inside the box, under the message and over the buttons, each about 29 high.
        const auto fields = whiteStretches(200);
        ASSERT_EQ(fields.size(), c.fields);
        for (const auto& [fieldTop, fieldBottom] : fields) {
            EXPECT_GT(fieldTop, top + 40);
            EXPECT_LT(fieldBottom, bottom - 44);
            EXPECT_NEAR(fieldBottom - fieldTop, 29, 1);
            // Inside the box's sides.
            EXPECT_TRUE(near(at(45, (fieldTop + fieldBottom) / 2), kWhite));
            EXPECT_TRUE(near(at(26, (fieldTop + fieldBottom) / 2), kBox));
        }
        if (c.style == Style::Default) {
            defaultHeight = bottom - top;
            // No field is typed into.
            EXPECT_EQ(host::TextInput::shared().firstResponder(), nullptr);
        } else {
            EXPECT_GE(bottom - top, defaultHeight + 29.0 * c.fields);
            EXPECT_LE(bottom - top, defaultHeight + 30.0 * c.fields + 12);
            // The first field takes the typing, and its caret shows.
            EXPECT_EQ(host::TextInput::shared().firstResponder(), alert->textFieldAtIndex(0));
            EXPECT_GT(count({{25, fields[0].first}, {270, 29}}, kTint, 60), 0);
        }
        ASSERT_TRUE(fern_test::tapAlertButton(*alert, "Cancel"));
        EXPECT_EQ(host::TextInput::shared().firstResponder(), nullptr);
        letTheAlertGo();
    }
}

TEST_F(AlertOverGame, TypingGoesToTheFieldsAndTheDelegateReadsThemAfterATap) {
    class ReadingDelegate : public host::AlertViewDelegate {
    public:
        std::vector<std::string> read;
        void alertViewClickedButtonAtIndex(host::AlertView& alert, long index) override {
            read.push_back(std::to_string(index) + " " + alert.textFieldAtIndex(0)->text() + " " +
                           alert.textFieldAtIndex(1)->text());
        }
    } reader;
    auto alert = host::AlertView::create("Sign in", "", &reader, "Cancel", {"OK"});
    alert->setAlertViewStyle(host::AlertView::Style::LoginAndPasswordInput);
    alert->show();
    frame();
    const auto fields = whiteStretches(200);
    ASSERT_EQ(fields.size(), 2u);
    host::TextField* login = alert->textFieldAtIndex(0);
    host::TextField* password = alert->textFieldAtIndex(1);
    ASSERT_EQ(host::TextInput::shared().firstResponder(), login);
    EXPECT_TRUE(host::TextInput::shared().isKeyboardShown());
    type("mia");
    // A tap on the second field moves the typing there; the password shows as dots.
    const Pixel ink{0, 0, 0, 255};
    EXPECT_EQ(count({{25, fields[1].first}, {270, fields[1].second - fields[1].first}}, ink, 90), 0);
    fern_test::tapWindow(window, {200, (fields[1].first + fields[1].second) / 2});
    ASSERT_EQ(host::TextInput::shared().firstResponder(), password);
    type("s3cret");
    EXPECT_EQ(login->text(), "mia");
    EXPECT_EQ(password->text(), "s3cret");
    frame();
    EXPECT_GT(count({{25, fields[0].first}, {270, fields[0].second - fields[0].first}}, ink, 90), 10);
    EXPECT_GT(count({{25, fields[1].first}, {270, fields[1].second - fields[1].first}}, ink, 90), 10);

    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
    EXPECT_EQ(reader.read, std::vector<std::string>{"1 mia s3cret"});
    // The alert is down and the keyboard with it; what was typed stays readable.
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(host::TextInput::shared().firstResponder(), nullptr);
    EXPECT_FALSE(host::TextInput::shared().isKeyboardShown());
    type("lost");
    fern_test::runMainQueueFor(0.01);
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "mia");
    EXPECT_EQ(alert->textFieldAtIndex(1)->text(), "s3cret");
    frame();
    EXPECT_EQ(at(5, 5), kBlue);
}

TEST_F(AlertOverGame, AFieldUnderAnotherAlertTypesNothingUntilItShowsAgain) {
    auto asking = host::AlertView::create("Name?", "", &delegate, "Cancel", {"OK"});
    asking->setAlertViewStyle(host::AlertView::Style::PlainTextInput);
    asking->show();
    type("ab");
    auto over = host::AlertView::create("", "Saved.", &delegate, "OK", {});
    over->show();
    EXPECT_EQ(host::TextInput::shared().firstResponder(), nullptr);
    type("lost");
    ASSERT_TRUE(fern_test::tapAlertButton(*over, "OK"));
    EXPECT_EQ(host::TextInput::shared().firstResponder(), asking->textFieldAtIndex(0));
    type("c");
    EXPECT_EQ(asking->textFieldAtIndex(0)->text(), "abc");
}

TEST_F(AlertOverGame, OnlyTheLatestAlertShowsAndButtonsInRowsPutTheCancelButtonLast) {
    auto first = host::AlertView::create("", "first", &delegate, "No", {"Yes"});
    first->setTag(1);
    auto second = host::AlertView::create("", "second", &delegate, "Cancel", {"One", "Two"});
    second->setTag(2);
    first->show();
    second->show();
    frame();
    // One dimming, not two.
    EXPECT_TRUE(near(at(5, 5), kDimmedBlue)) << at(5, 5);
    // Three rows of buttons: One, Two, then Cancel at the bottom.
    const auto [top, bottom] = boxRows(30);
    ASSERT_GT(bottom - top, 3 * 44);
    fern_test::tapWindow(window, {160, bottom - 22});
    EXPECT_EQ(delegate.taps, std::vector<std::string>{"delegate 2:0"});
    letTheAlertGo();

    // The first one comes up again; a tap on its drawn "No" answers it.
    frame();
    EXPECT_TRUE(near(at(5, 5), kDimmedBlue)) << at(5, 5);
    const auto shown = boxRows(30);
    EXPECT_LT(shown.second - shown.first, bottom - top);
    ASSERT_TRUE(fern_test::tapAlertButton(*first, "No"));
    EXPECT_EQ(delegate.taps, (std::vector<std::string>{"delegate 2:0", "delegate 1:0"}));
    frame();
    EXPECT_EQ(at(5, 5), kBlue);
}

TEST_F(AlertOverGame, AMegabyteMessageShowsAsSoonAsAShortOne) {
    // Shows the alert and draws two frames of it; the alert stays up.
    const auto show = [this](const std::shared_ptr<host::AlertView>& alert) {
        alert->show();
        frame();
        frame();
    };
    struct Message {
        std::string what;
        std::function<std::string(std::size_t bytes)> message;
    };
    std::vector<Message> messages = {
        {"words", [](std::size_t bytes) { return repeated("a pushed message of many words ", bytes); }},
        {"lines", [](std::size_t bytes) { return repeated("line\n", bytes); }},
        {"one word", [](std::size_t bytes) { return repeated("w", bytes); }},
        {"spaces", [](std::size_t bytes) { return "Here:" + repeated(" ", bytes) + "there."; }},
        {"emoji joined into one cluster",
         [](std::size_t bytes) { return repeated(fern_test::joinedFamily(), bytes); }},
    };
    // A letter and then only characters that take no room.
    for (const fern_test::TakesNoRoom& run : fern_test::runsThatTakeNoRoom()) {
        messages.push_back(
            {run.what, [cycle = run.cycle](std::size_t bytes) { return "a" + repeated(cycle, bytes); }});
    }
    for (const auto& message : messages) {
        // The shortest message of its kind that shows as much as a megabyte of it, one that fills the box:
        // a few bytes of what takes no room, a kilobyte of words, eight of joined emoji.
        const std::size_t fills = bytesThatFill(
            [&](std::size_t bytes) {
                const auto alert =
                    host::AlertView::create("Notice", message.message(bytes), &delegate, "OK", {});
                show(alert);
                const std::vector<Pixel> shown = wholeFrame();
                alert->dismissWithClickedButtonIndex(0, false);
                letTheAlertGo();
                return shown;
            },
            1);
        ASSERT_GT(fills, 0u) << message.what << ": no shorter message shows as much";
        // The least of three tries, each a message of its own, laid out anew: the renderer keeps the
        // layouts it made. The last one stays up.
        std::shared_ptr<host::AlertView> alert;
        const auto seconds = [&](std::size_t bytes, double budget) {
            const std::string text = message.message(bytes);
            int tries = 0;
            return leastSeconds(
                [&] {
                    if (alert) alert->dismissWithClickedButtonIndex(0, false);
                    letTheAlertGo();
                    alert = host::AlertView::create("Notice", text + std::to_string(++tries), &delegate, "OK",
                                                    {});
                },
                [&] { show(alert); }, budget);
        };
        const double usual = seconds(fills, 0);
        const double spent = seconds(kMegabyte, usual + megabyteAllowance());
        EXPECT_LT(spent - usual, megabyteAllowance()) << message.what;
        // The box on the screen, its text in it, and its button in reach.
        const auto [top, bottom] = boxRows(30);
        EXPECT_GE(top, 20) << message.what;
        EXPECT_LE(bottom, 548) << message.what;
        EXPECT_GT(count({{40, top}, {240, bottom - top - 44}}, {0, 0, 0, 255}, 90), 20) << message.what;
        EXPECT_TRUE(fern_test::tapAlertButton(*alert, "OK")) << message.what;
        EXPECT_FALSE(alert->isVisible()) << message.what;
        letTheAlertGo();
    }
}

// The label of `alert` that shows `text`, or null.
const host::Label* labelShowing(const host::View& root, const std::string& text) {
    const auto* label = dynamic_cast<const host::Label*>(&root);
    if (label && label->text() == text) return label;
    for (const host::View* subview : root.subviews()) {
        if (const host::Label* found = labelShowing(*subview, text)) return found;
    }
    return nullptr;
}

TEST_F(AlertOverGame, TextTooLongForTheBoxShowsWholeLinesOnly) {
    using Style = host::AlertView::Style;
    // Capitals only: each line's letters are one band of rows, as tall on every line.
    const std::string message = repeated("HHHHHH HHHH HHHHHHHHH HHH ", 8192);
    const struct {
        const char* title;
        Style style;
    } cases[] = {
        {"", Style::Default},
        {"Notice", Style::Default},
        {"Notice", Style::PlainTextInput},
        {"", Style::SecureTextInput},
        {"Sign in", Style::LoginAndPasswordInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(static_cast<int>(c.style)));
        auto alert = host::AlertView::create(c.title, message, &delegate, "OK", {});
        alert->setAlertViewStyle(c.style);
        alert->show();
        frame();
        const host::Label* label = labelShowing(*alert->drawnView(), message);
        ASSERT_NE(label, nullptr);
        const host::Point middle = fern_test::middleInWindow(*label);
        const host::Size size = label->bounds().size;
        const double top = middle.y - size.height / 2;
        // The bands of dark rows in the label, in pixels from its top: (first row, rows).
        std::vector<std::pair<int, int>> bands;
        const int rows = static_cast<int>(std::lround(size.height * 2));
        for (int row = 0; row < rows; ++row) {
            const host::Rect line{{middle.x - size.width / 2, top + row / 2.0}, {size.width, 0.5}};
            const bool ink = count(line, {0, 0, 0, 255}, 120) > 0;
            if (ink && (bands.empty() || bands.back().first + bands.back().second < row))
                bands.push_back({row, 0});
            if (ink) bands.back().second = row - bands.back().first + 1;
        }
        ASSERT_GE(bands.size(), 3u);
        const int spacing = bands[1].first - bands[0].first;
        for (std::size_t i = 1; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].first - bands[i - 1].first, spacing) << i;
            EXPECT_EQ(bands[i].second, bands[0].second) << i << " of " << bands.size();
        }
        // The label ends where its last line does: a whole number of lines.
        EXPECT_EQ(rows, static_cast<int>(bands.size()) * spacing);
        ASSERT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
        letTheAlertGo();
    }
}

// However the room divides into lines, the box of a message too long for the screen stays inside it less
// its margins (20 points above and below), and the message fills the box but for less than a line.
TEST_F(AlertOverGame, TheBoxOfAMessageTooLongForTheScreenStaysInsideItsMargins) {
    using Style = host::AlertView::Style;
    const double line = host::TextRenderer::shared().lineHeight(host::Font::systemFont(13), 2);
    const struct {
        const char* title;
        Style style;
        std::string message;
    } cases[] = {
        {"", Style::Default, repeated("a pushed message of many words ", 8192)},
        {"Notice", Style::Default, repeated("line\n", 8192)},
        {"Notice", Style::PlainTextInput, repeated("\xE5\xAD\x97", 8192)},
        {"", Style::SecureTextInput, repeated("w", 8192)},
        {"Sign in", Style::LoginAndPasswordInput, repeated("a pushed message of many words ", 8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(static_cast<int>(c.style)));
        auto alert = host::AlertView::create(c.title, c.message, &delegate, "OK", {});
        alert->setAlertViewStyle(c.style);
        alert->show();
        frame();
        const auto [top, bottom] = boxRows(30);
        EXPECT_GE(top, 20);
        EXPECT_LE(bottom, 548);
        EXPECT_GT(bottom - top, 528 - line);
        ASSERT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
        letTheAlertGo();
    }
}

// The lines of a message are counted on the layout that the screen then draws: it is laid out once.
TEST_F(AlertOverGame, AMessageIsLaidOutOnce) {
    host::TextRenderer& renderer = host::TextRenderer::shared();
    auto layoutsToShow = [&](const std::string& message) {
        const std::size_t before = renderer.layoutsMade();
        auto alert = host::AlertView::create("", message, &delegate, "OK", {});
        alert->show();
        frame();
        const std::size_t made = renderer.layoutsMade() - before;
        EXPECT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
        letTheAlertGo();
        return made;
    };
    // The button's title is laid out the first time, and only the message after that.
    layoutsToShow("");
    EXPECT_EQ(layoutsToShow(""), 0u);
    for (const std::string& message :
         {std::string("News: a new level"), repeated("a pushed message of many words ", 8192),
          repeated("line\n", 8192)}) {
        EXPECT_EQ(layoutsToShow(message), 1u) << message.substr(0, 20);
    }
}

namespace {

// The buttons in the shown part of `root`'s tree.
std::size_t buttonsIn(const host::View& root) {
    if (root.isHidden()) return 0;
    std::size_t buttons = dynamic_cast<const host::Button*>(&root) != nullptr;
    for (const host::View* subview : root.subviews()) buttons += buttonsIn(*subview);
    return buttons;
}

}  // namespace

TEST_F(AlertOverGame, AnAlertOfThousandsOfButtonsStaysOnTheScreenWithTheCancelButtonInReach) {
    std::vector<std::string> choices;
    for (int i = 1; i <= 5000; ++i) choices.push_back("Choice " + std::to_string(i));
    const auto many = host::AlertView::create("Pick", "one", &delegate, "Cancel", choices);
    const host::TextRenderer& renderer = host::TextRenderer::shared();
    const std::size_t layoutsBefore = renderer.layoutsMade();
    many->show();
    frame();
    // Only the rows the box shows are made and laid out, a screenful whatever the count: the title, the
    // message and each button's title.
    const std::size_t buttons = buttonsIn(*many->drawnView());
    EXPECT_GE(buttons, 2u);
    EXPECT_LE(buttons, 568u / 44);
    EXPECT_LE(renderer.layoutsMade() - layoutsBefore, buttons + 2);
    const auto [top, bottom] = boxRows(30);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 548);
    // The first choices, then the cancel button at the bottom of the box.
    EXPECT_NE(fern_test::findButton(*many->drawnView(), "Choice 1"), nullptr);
    host::Button* cancel = fern_test::findButton(*many->drawnView(), "Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_NEAR(fern_test::middleInWindow(*cancel).y, bottom - 22, 1);
    ASSERT_TRUE(fern_test::tapAlertButton(*many, "Cancel"));
    EXPECT_EQ(delegate.taps, std::vector<std::string>{"delegate 0:0"});
    // Those left out are still answered by call.
    const auto again = host::AlertView::create("Pick", "one", &delegate, "Cancel", choices);
    again->show();
    again->dismissWithClickedButtonIndex(5000, false);
    EXPECT_EQ(delegate.taps.back(), "delegate 0:5000");
}

TEST_F(AlertOverGame, AControllerPresentedWhileAnAlertIsUpLiesUnderTheAlert) {
    host::ViewController root;
    root.setView(std::make_unique<host::View>(host::Rect{{0, 0}, {320, 568}}));
    window.addSubview(*root.view());
    auto alert = host::AlertView::create("", "over all", &delegate, "OK", {});
    alert->show();
    host::ViewController presented;
    presented.setView(std::make_unique<host::View>(host::Rect{{0, 0}, {320, 568}}));
    presented.view()->setBackgroundColor({0, 1, 0, 1});
    root.presentViewController(presented, false);
    frame();
    // Green under the dimming.
    EXPECT_TRUE(near(at(5, 5), {0, 153, 0, 255})) << at(5, 5);
    ASSERT_TRUE(fern_test::tapAlertButton(*alert, "OK"));
    EXPECT_EQ(delegate.taps, std::vector<std::string>{"delegate 0:0"});
    root.dismissViewController(false);
    root.view()->removeFromSuperview();
}

}  // namespace
