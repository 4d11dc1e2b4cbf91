/*
 * Exercises GameRunScript at three levels: its argument parser alone, the whole game run as a
 * child process, and its coordinate, touch and screenshot functions against a live GL view. The
 * on-screen tests share a fixture that sets the design resolution before each test, since their
 * points are given in design units. Touches go in as design points and are read back from an
 * engine listener once the run loop has processed events. A screenshot is written as PNG and
 * decoded again, so its pixels can be compared with the frame just drawn.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "host/app/RunLoop.h"
#include "host/views/Window.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"
#include "platform/ios/GLViewImpl.h"
#include "renderer/Image.h"
#include "shell/ios/GameRunScript.h"
#include "support/GLTestFixture.h"
#include "support/TemporaryFolder.h"

namespace {

// Options the parser does not know are passed over with no error: "--device ipad" comes first
// here, and "--frames 90" after it is still found.
TEST(GameRunScriptArguments, TakeFramesAndTheScreenshotFolderAndLeaveTheRest) {
    const char* argv[] = {"tarnhop", "--device", "ipad", "--frames", "90", "--screenshots", "/tmp/shots"};
    GameRunScript::Options options = GameRunScript::parseArguments(7, const_cast<char**>(argv));
    EXPECT_EQ(options.frames, 90);
    EXPECT_EQ(options.screenshotDirectory, "/tmp/shots");

    EXPECT_FALSE(options.logFirstFrame);
    EXPECT_FALSE(options.logFrameCpu);

    // A value that is no number leaves frames at 0, and so does a last "--frames" with no value.
    // The array has no closing null, so the count of 4 is the parser's only bound.
    const char* bad[] = {"tarnhop", "--frames", "many", "--frames"};
    options = GameRunScript::parseArguments(4, const_cast<char**>(bad));
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.screenshotDirectory.empty());

    // A flag of its own, also as the last argument.
    const char* flagLast[] = {"tarnhop", "--frames", "1", "--log-first-frame"};
    options = GameRunScript::parseArguments(4, const_cast<char**>(flagLast));
    EXPECT_EQ(options.frames, 1);
    EXPECT_TRUE(options.logFirstFrame);
    const char* frameCpu[] = {"tarnhop", "--log-frame-cpu", "--frames", "2"};
    options = GameRunScript::parseArguments(4, const_cast<char**>(frameCpu));
    EXPECT_EQ(options.frames, 2);
    EXPECT_TRUE(options.logFrameCpu);
    EXPECT_FALSE(options.logFirstFrame);
}

// CLOCK_REALTIME is shared by all processes of the machine, so a value read here can be compared
// with one logged by the game's process.
double realtimeSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The launch is timed from outside: the game's own process logs the system clock at its first drawn frame.
TEST(GameRunScriptProcess, LogsTheTimeOfItsFirstFrameWhenAsked) {
    fern_test::TemporaryFolder folder;
    const std::string output = folder.file("output.txt");
    // The child runs to its end between the two readings, so the time it logs has to fall strictly
    // between them.
    const double before = realtimeSeconds();
    const int status =
        fern_test::runGameProcess({"--frames", "1", "--log-first-frame"}, folder.path(), output);
    const double after = realtimeSeconds();
    const std::string log = fern_test::readFile(output);
    EXPECT_EQ(status, 0) << log;

    const std::string marker = "first frame drawn at ";
    const size_t at = log.find(marker);
    // Stops the test here when the marker is absent, because the offset computed from npos below
    // would point nowhere useful.
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(marker, at + 1), std::string::npos) << "logged once:\n" << log;
    // strtod stops at the first character that is not part of the number, so the log text after it
    // does no harm.
    const double drawn = std::strtod(log.c_str() + at + marker.size(), nullptr);
    EXPECT_GT(drawn, before);
    EXPECT_LT(drawn, after);
}

// The game's canvas on the default phone: 320 x 568 points at scale 2, design 640 x 1136.
class GameRunScriptOnScreen : public GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // The design size equals the canvas in pixels, so SHOW_ALL scales by 1 and leaves no
        // borders: one design unit is one pixel, or half a screen point.
        glView().setDesignResolutionSize(640, 1136, fern::ResolutionPolicy::SHOW_ALL);
    }
};

// Design y grows upwards and screen y downwards, so x is halved and y becomes 568 - y / 2: design
// (100, 200) gives 50 and 568 - 100 = 468.
TEST_F(GameRunScriptOnScreen, DesignPointsMapToScreenPointsWithTheOriginAtTheBottom) {
    const struct {
        fern::Vec2 design;
        host::Point screen;
    } cases[] = {
        {{0, 0}, {0, 568}}, {{320, 568}, {160, 284}}, {{640, 1136}, {320, 0}}, {{100, 200}, {50, 468}}};
    for (const auto& c : cases) {
        const host::Point p = GameRunScript::screenPointForDesignPoint(c.design);
        EXPECT_DOUBLE_EQ(p.x, c.screen.x) << c.design.x << "," << c.design.y;
        EXPECT_DOUBLE_EQ(p.y, c.screen.y) << c.design.x << "," << c.design.y;
    }
}

TEST_F(GameRunScriptOnScreen, TouchesTakeThePlatformsWayToTheEnginesListeners) {
    host::Window window;
    window.addSubview(eaglView());
    window.makeKeyAndVisible();

    // What the listener heard, with the location in design points.
    struct Heard {
        std::string phase;
        fern::Vec2 at;
    };
    std::vector<Heard> heard;
    auto* listener = fern::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&heard](fern::Touch* touch, fern::Event*) {
        heard.push_back({"began", touch->getLocation()});
        // Returning true claims the touch; a one-by-one listener that declines it hears no move or
        // end.
        return true;
    };
    listener->onTouchMoved = [&heard](fern::Touch* touch, fern::Event*) {
        heard.push_back({"moved", touch->getLocation()});
    };
    listener->onTouchEnded = [&heard](fern::Touch* touch, fern::Event*) {
        heard.push_back({"ended", touch->getLocation()});
    };
    fern::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    GameRunScript::touch(GameRunScript::TouchPhase::Began, {100, 200});
    GameRunScript::touch(GameRunScript::TouchPhase::Moved, {160, 200});
    GameRunScript::touch(GameRunScript::TouchPhase::Ended, {160, 300});
    // The list is read only after this pass, which brings the three touches to the listener.
    host::RunLoop::main().processEvents();
    const Heard expected[] = {{"began", {100, 200}}, {"moved", {160, 200}}, {"ended", {160, 300}}};
    ASSERT_EQ(heard.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[i].phase, expected[i].phase);
        // Finger positions travel as fractions of the screen and land on whole pixels.
        EXPECT_NEAR(heard[i].at.x, expected[i].at.x, 1.0) << i;
        EXPECT_NEAR(heard[i].at.y, expected[i].at.y, 1.0) << i;
    }
    // The callbacks hold a reference to the local list, so the listener has to go before the test
    // returns.
    fern::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // The window is local but the view is the fixture's, so the view is detached before the window
    // is destroyed.
    eaglView().removeFromSuperview();
}

TEST_F(GameRunScriptOnScreen, ScreenshotsAreTheFrameTopRowFirst) {
    drawFrame([] {
        // glClear obeys the scissor box, so a test left enabled would keep part of the frame from
        // turning blue.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The bottom rows of GL's frame, red.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 640, 100);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    fern_test::TemporaryFolder folder;
    const std::string path = folder.file("frame.png");
    ASSERT_TRUE(GameRunScript::writeFramePNG(path));

    fern::Image image;
    ASSERT_TRUE(image.initWithImageFile(path));
    ASSERT_EQ(image.getWidth(), 640);
    ASSERT_EQ(image.getHeight(), 1136);
    auto pixel = [&image](int x, int y) {
        // Four bytes a pixel, rows packed from the top: (10, 1135) starts at byte (1135 * 640 +
        // 10) * 4 = 2905640.
        const unsigned char* p = image.getData() + (static_cast<size_t>(y) * 640 + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(10, 10), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(10, 1135), (Pixel{255, 0, 0, 255}));
    // GL counts rows from the bottom, so its red rows 0 to 99 become picture rows 1036 to 1135.
    // This row and the one above it pin the edge exactly, in the last column.
    EXPECT_EQ(pixel(639, 1036), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(639, 1035), (Pixel{0, 0, 255, 255}));

    // The folder "missing" was not made, so the file cannot be opened and the failure comes back
    // as false.
    EXPECT_FALSE(GameRunScript::writeFramePNG(folder.file("missing/frame.png")));
}

}  // namespace
