/*
 * Checks the labels, buttons, alerts and animations made by WNUIFactory, and the taps reported by
 * WNAlertView, by reading properties back from the host views. Several tests change state shared
 * by the whole process, such as the resource path, the selected device or the clock, and put it
 * back as their last step so that later tests start from the usual setup. The animation tests run
 * on a clock moved by hand, so timers fire only when a test advances it and runs the loop. Alert
 * answers travel through the notification center to an observer that records them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/FNInteger.h"
#include "base/NotificationCenter.h"
#include "base/__Array.h"
#include "host/views/AlertView.h"
#include "host/views/TextField.h"
#include "host/data/Bundle.h"
#include "host/app/Device.h"
#include "host/app/ManualClock.h"
#include "host/app/RunLoop.h"
#include "host/data/UserDefaults.h"
#include "shell/ios/WNAlertView.h"
#include "shell/ios/WNUIFactory.h"
#include "support/PlatformFixtures.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(WNUIFactory, LabelFontNamesPickTheSystemFontsOrANamedOne) {
    const host::Color red{1, 0, 0, 1};
    struct Case {
        const char* name;
        host::Font font;
    } cases[] = {
        {"system", host::Font::systemFont(12)},
        {"system_bold", host::Font::boldSystemFont(12)},
        {"Marker Felt", host::Font::named("Marker Felt", 12)},
    };
    // The first two names are keywords for the system fonts; the third is looked up as a font
    // name. The name is printed on failure because the three cases share these checks.
    for (const Case& c : cases) {
        auto label = WNUIFactory::customLabelWithFrame({{1, 2}, {30, 40}}, "hi", red, c.name, 12,
                                                       host::TextAlignment::Center);
        EXPECT_EQ(label->font(), c.font) << c.name;
        EXPECT_EQ(label->text(), "hi");
        EXPECT_EQ(label->textColor(), red);
        EXPECT_EQ(label->backgroundColor(), host::Color::clear());
        EXPECT_EQ(label->textAlignment(), host::TextAlignment::Center);
        EXPECT_EQ(label->frame().size, (host::Size{30, 40}));
    }
}

TEST(WNUIFactory, ButtonWithAZeroSideTakesTheImagesSizeAndKeepsItsOrigin) {
    fern_test::TemporaryFolder resources;
    // The @2x suffix means two pixels to a point, so 640 by 100 pixels make an image of 320 by 50
    // points.
    resources.write("banner@2x.png", fern_test::pngFile(640, 100));
    // Must come before the first button is made, since the image is found by its bare name in this
    // folder.
    host::Bundle::main().setResourcePath(resources.path());
    const host::Color white{1, 1, 1, 1};

    // The width of zero asks for the image's own size: {0, 50} becomes {320, 50}, while the origin
    // (5, 6) stays.
    auto sized = WNUIFactory::customButtonWithImage("banner", {{5, 6}, {0, 50}}, "Go", "Arial", white, 14, 9);
    EXPECT_EQ(sized->frame().origin.x, 5);
    EXPECT_EQ(sized->frame().origin.y, 6);
    EXPECT_EQ(sized->frame().size, (host::Size{320, 50}));
    EXPECT_EQ(sized->buttonType(), host::Button::Type::Custom);
    EXPECT_EQ(sized->tag(), 9);
    EXPECT_EQ(sized->titleForState(host::ControlState::Normal), "Go");
    EXPECT_EQ(sized->titleColorForState(host::ControlState::Normal), white);
    EXPECT_EQ(sized->titleLabel().font(), host::Font::named("Arial", 14));
    ASSERT_NE(sized->backgroundImageForState(host::ControlState::Normal), nullptr);

    // Both sides are non-zero here, so the given frame wins over the image's size.
    auto given = WNUIFactory::customButtonWithImage("banner", {{0, 0}, {100, 30}}, "", "Arial", white, 14, 0);
    EXPECT_EQ(given->frame().size, (host::Size{100, 30}));
    host::Bundle::main().setResourcePath("res");
}

// Both alerts stay up together, and the list holds them in the order they were shown, which the
// indices below rely on.
TEST(WNUIFactory, AlertShortcutsShowTheirButtonsTagAndStyle) {
    WNUIFactory::showAlertViewWithTitle("T", "M", nullptr, 4, "Cancel", "OK");
    WNUIFactory::showTextFieldAlertViewWithTitle("Name?", nullptr, 5, "Cancel", "OK");
    auto alerts = host::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->message(), "M");
    EXPECT_EQ(alerts[0]->tag(), 4);
    EXPECT_EQ(alerts[0]->numberOfButtons(), 2);
    EXPECT_EQ(alerts[0]->alertViewStyle(), host::AlertView::Style::Default);
    // The text field shortcut is given no message, and the alert then reports an empty one.
    EXPECT_EQ(alerts[1]->message(), "");
    EXPECT_EQ(alerts[1]->tag(), 5);
    EXPECT_EQ(alerts[1]->alertViewStyle(), host::AlertView::Style::PlainTextInput);
    // One plain field to type into.
    ASSERT_NE(alerts[1]->textFieldAtIndex(0), nullptr);
    EXPECT_FALSE(alerts[1]->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_EQ(alerts[1]->textFieldAtIndex(1), nullptr);
}

// Dashes are three apart and the last is followed by a single space, so n dashes take 3n - 1
// characters: 59 give 176 and 155 give 464.
TEST(WNUIFactory, DotLineHas59DashesOnAPhoneAnd155OnAPad) {
    const std::string phone = WNUIFactory::stringForTableViewDotLine();
    EXPECT_EQ(phone.size(), 176u);
    EXPECT_EQ(phone.substr(0, 6), "-  -  ");
    EXPECT_EQ(phone.substr(phone.size() - 5), "-  - ");
    ASSERT_TRUE(host::Device::select("ipad"));
    EXPECT_EQ(WNUIFactory::stringForTableViewDotLine().size(), 464u);
    // The selected device outlives the test, so the phone is chosen again for those that follow.
    host::Device::select("iphone5");
}

TEST(WNUIFactory, PreferredLanguageIsTheFirstOfTheUsersLanguages) {
    fern_test::TemporaryFolder data;
    ::setenv("FERN_DATA_DIR", data.path().c_str(), 1);
    host::UserDefaults::standard().setObject("AppleLanguages", host::PlistValue::Array{"de", "en"});
    EXPECT_EQ(WNUIFactory::getPreferredLanguage(), "de");
    // Expected to be true although the test arranges no connection state.
    EXPECT_TRUE(WNUIFactory::network());
}

// A view of 100 by 40 turned by ninety degrees fills a frame of 40 by 100. Turned about its centre
// (60, 30), that frame would begin at (40, -20), so the origin checks prove that it was moved.
TEST(WNUIFactory, RotateViewTurnsAQuarterAndMovesTheTurnedFrameToTheOrigin) {
    host::View view({{10, 10}, {100, 40}});
    WNUIFactory::rotateView(view);
    EXPECT_NEAR(view.frame().origin.x, 0, 1e-9);
    EXPECT_NEAR(view.frame().origin.y, 0, 1e-9);
    EXPECT_NEAR(view.frame().size.width, 40, 1e-9);
    EXPECT_NEAR(view.frame().size.height, 100, 1e-9);
    // This entry of the matrix is the sine of the angle, hence 1 for a quarter turn. The
    // tolerances absorb the rounding of a right angle in floating point.
    EXPECT_NEAR(view.transform().b, 1, 1e-12);

    // The angle replaces the earlier turn instead of adding to it: zero gives back the identity
    // and the width of 100.
    WNUIFactory::rotateView(view, 0);
    EXPECT_NEAR(view.frame().size.width, 100, 1e-9);
    EXPECT_TRUE(view.transform().isIdentity());
}

TEST(WNUIFactory, LoopPopPulsesOnceASecondUntilStopped) {
    host::ManualClock clock;
    host::Clock::install(&clock);
    host::View view({{0, 0}, {10, 10}});
    std::vector<double> scales;
    auto step = [&] {
        // One pulse has three steps of a third of a second. The extra microsecond carries the
        // clock past the end of a step, so rounding cannot leave its timer just short of due.
        clock.advance(1.0 / 3.0 + 1e-6);
        host::RunLoop::main().fireTimers();
        scales.push_back(view.transform().a);
    };
    WNUIFactory::loopPop(view);
    // Read before the clock moves: the transform holds the step's target as soon as the step
    // begins, so 1.2 is already there.
    scales.push_back(view.transform().a);
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(scales, (std::vector<double>{1.2, 0.9, 1.0, 1.2, 0.9}));

    // The loop rests at 0.9 here. Four more steps, longer than a full pulse, would change the
    // scale if a next step were still queued.
    WNUIFactory::stopLoopPop(view);
    const double stoppedAt = view.transform().a;
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(view.transform().a, stoppedAt);
    // The clock lives on this test's stack, so it has to be uninstalled before it goes out of
    // scope.
    host::Clock::install(nullptr);
}

TEST(WNUIFactory, LoopPopGoesOnWhenSomethingElseCutsItsAnimationShort) {
    host::ManualClock clock;
    host::Clock::install(&clock);
    host::View view({{0, 0}, {10, 10}});
    WNUIFactory::loopPop(view);
    EXPECT_EQ(view.transform().a, 1.2);
    // Cut short by another owner of the view's animations: the next step starts at once.
    view.removeAllAnimations();
    // No time has passed since 1.2, so the removal itself must have started the next step.
    EXPECT_EQ(view.transform().a, 0.9);
    std::vector<double> scales;
    for (int i = 0; i < 3; ++i) {
        clock.advance(1.0 / 3.0 + 1e-6);
        host::RunLoop::main().fireTimers();
        scales.push_back(view.transform().a);
    }
    // Three steps of the clock give three scales in the usual order, which shows that the
    // interruption left one loop running and not two.
    EXPECT_EQ(scales, (std::vector<double>{1.0, 1.2, 0.9}));

    WNUIFactory::stopLoopPop(view);
    clock.advance(2.0);
    host::RunLoop::main().fireTimers();
    EXPECT_EQ(view.transform().a, 0.9);
    host::Clock::install(nullptr);
}

// Observer that keeps the answers as plain numbers. It copies the values out during the call, so
// it needs nothing from the array afterwards. The casts are unchecked: the notification has to
// carry an array of integers.
class AlertAnswers : public fern::Ref {
public:
    void onClick(fern::Ref* object) {
        auto* array = static_cast<fern::__Array*>(object);
        std::vector<int> values;
        for (int64_t i = 0; i < array->data->count; ++i) {
            values.push_back(static_cast<fern::__Integer*>(array->data->objects[i])->getValue());
        }
        received.push_back(values);
    }
    std::vector<std::vector<int>> received;
};

TEST(WNAlertView, TapsAnswerWithTheTagAndTheButtonIndex) {
    AlertAnswers answers;
    auto* center = fern::__NotificationCenter::getInstance();
    // The cast turns a pointer to a member of AlertAnswers into one callable through the base
    // type. That is valid because the class derives from Ref and the target given here really is
    // an AlertAnswers.
    center->addObserver(&answers, static_cast<fern::NotificationSelector>(&AlertAnswers::onClick),
                        "onAlertViewClick", nullptr);

    // The second label, when there is one, takes index 0 and pushes the first to index 1. An empty
    // string and no value both leave a single button.
    WNAlertView::sharedInstance().showAlertView("title", 7, "message", "y", std::string("n"));
    WNAlertView::sharedInstance().showAlertView("title", 8, "message", "ok", std::string(""));
    WNAlertView::sharedInstance().showAlertView("title", 9, "message", "ok", std::nullopt);
    auto alerts = host::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "n");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "y");
    EXPECT_EQ(alerts[1]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[1]->buttonTitleAtIndex(0), "ok");
    EXPECT_EQ(alerts[2]->numberOfButtons(), 1);

    alerts[0]->dismissWithClickedButtonIndex(1, true);
    alerts[1]->dismissWithClickedButtonIndex(0, true);
    // Each answer is the tag followed by the tapped index. The alert with tag 9 is never
    // dismissed, so it adds no entry.
    EXPECT_EQ(answers.received, (std::vector<std::vector<int>>{{7, 1}, {8, 0}}));

    // The observer is a local object, so it is unregistered before it is destroyed; clearing the
    // pool then releases whatever was autoreleased along the way.
    center->removeObserver(&answers, "onAlertViewClick");
    fern::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
