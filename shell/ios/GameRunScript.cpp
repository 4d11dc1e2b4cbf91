/*
 * Plays a fixed sequence of touches and screenshots against the running game. The constructor
 * installs a manual clock, seeded random sources and the list of steps; start() hooks a display
 * link, whose ticks call onFrame(), and each tick runs at most one step that has come due. A step
 * either queues finger events through touch() or reads the drawn frame into a PNG. Without a
 * screenshot folder the list stays empty, and onFrame() serves just the logs and the frame limit.
 */
#include "shell/ios/GameRunScript.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "base/Director.h"
#include "game/GameRandom.h"
#include "game/PlayRules.h"
#include "host/app/Clock.h"
#include "host/app/Log.h"
#include "host/app/RunLoop.h"
#include "host/views/Screen.h"
#include "platform/GLView.h"
#include "platform/ios/FernEAGLView.h"

namespace {

// The scripted moments, each in seconds after the one before: taken by the clock, so a slow GL driver
// shows the same moments, only in fewer frames. The cross-fade to the play scene takes 0.5 s; the
// role's jump rises for 1.2 s and a missed one ends the game 1 s later.
constexpr double kTitleShot = 1.0;
constexpr double kTapStart = 0.2;
// Leaves 0.7 s after the 0.5 s cross-fade before the role is pressed.
constexpr double kPressRole = 1.2;
constexpr double kDragStep = 0.1;
constexpr double kPlayShot = 0.3;
// Summed from start(), the release comes at 2.7 s, the play shot at 3.0 s and this one at 5.6 s. A
// missed jump ends the game 1.2 + 1 = 2.2 s after the release, at 4.9 s, so shortening this below
// 1.9 s would catch the scene before the result.
constexpr double kResultShot = 2.6;
// The game's random draws in a scripted run: with these the boss is far from the role when it jumps.
constexpr std::minstd_rand::result_type kBossSeed = 1;
constexpr std::minstd_rand::result_type kCloudSeed = 1;

// The title's start button and a point on the play scene's floor, in design points.
fern::Vec2 startButton() {
    const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
    return {visible.width / 2, 393 + buttonRowShift(visible)};
}

fern::Vec2 floorPoint(float dx) {
    const fern::Size visible = fern::Director::getInstance()->getVisibleSize();
    return {visible.width / 2 + dx, 200};
}

// Reads the process's clock, so delays count in stepped time once the constructor has installed
// the manual one.
double now() {
    double seconds = 0;
    host::Clock::nowSeconds(seconds);
    return seconds;
}

// Takes a whole decimal number from 0 to 1000000. "12x" stops at the x and is refused, as is a
// text without digits; out is then left as it was.
bool readNumber(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end || value < 0 || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

GameRunScript::Options GameRunScript::parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log-first-frame") == 0) {
            options.logFirstFrame = true;
        } else if (std::strcmp(argv[i], "--log-frame-cpu") == 0) {
            options.logFrameCpu = true;
        } else if (i + 1 == argc) {
            // A value option in last place has nothing to take and is ignored. This test also
            // keeps the argv[++i] reads below inside the array.
            break;
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            // The value is consumed even when refused, so it is not looked at again as an option.
            if (!readNumber(argv[++i], options.frames))
                host::log("--frames needs a count, not \"%s\"", argv[i]);
        } else if (std::strcmp(argv[i], "--screenshots") == 0) {
            options.screenshotDirectory = argv[++i];
        }
    }
    return options;
}

GameRunScript::GameRunScript(Options options) : _options(std::move(options)) {
    if (_options.screenshotDirectory.empty()) return;
    _clock = std::make_unique<host::ManualClock>();
    // The clock and the run loop get plain pointers to an object this class owns, so the script
    // must outlive their use of it.
    host::Clock::install(_clock.get());
    host::RunLoop::main().setSteppedClock(_clock.get());
    // Shared, so that copies of the function go on drawing from one sequence instead of each
    // repeating it. The clouds have their own generator: however many draws they make, the boss's
    // sequence does not shift.
    auto bossDraws = std::make_shared<std::minstd_rand>(kBossSeed);
    setGameArc4random([bossDraws] { return static_cast<uint32_t>((*bossDraws)()); });
    auto cloudDraws = std::make_shared<std::minstd_rand>(kCloudSeed);
    // minstd_rand yields 1 to 2147483646, so the cast never gives a negative number.
    setGameRand([cloudDraws] { return static_cast<int>((*cloudDraws)()); });
    _steps = {
        {kTitleShot, "title screenshot", [this] { screenshot("title.png"); }},
        {kTapStart, "tap on start",
         [] {
             // Both phases are queued in one step, so no delay falls between press and lift.
             touch(TouchPhase::Began, startButton());
             touch(TouchPhase::Ended, startButton());
         }},
        {kPressRole, "press on the role", [] { touch(TouchPhase::Began, floorPoint(0)); }},
        {kDragStep, "drag", [] { touch(TouchPhase::Moved, floorPoint(30)); }},
        {kDragStep, "drag", [] { touch(TouchPhase::Moved, floorPoint(60)); }},
        {kDragStep, "release: jump", [] { touch(TouchPhase::Ended, floorPoint(60)); }},
        {kPlayShot, "play screenshot", [this] { screenshot("play.png"); }},
        {kResultShot, "result screenshot", [this] { screenshot("result.png"); }},
    };
}

void GameRunScript::start() {
    if (_options.frames == 0 && _steps.empty() && !_options.logFirstFrame && !_options.logFrameCpu) return;
    if (_options.logFrameCpu) {
        _frameCpuLog = std::make_unique<FrameCpuLog>();
        _frameCpuLog->start();
    }
    // The first step's delay counts from here, not from construction.
    _lastStepSeconds = now();
    _link = host::DisplayLink::create([this](host::DisplayLink&) { onFrame(); });
    _link->addToRunLoop(host::RunLoop::main());
}

void GameRunScript::onFrame() {
    ++_frame;
    if (_frameCpuLog) _frameCpuLog->frameDrawn(_frame);
    // The engine's display link runs before this one in each pass, so its first swap has just happened.
    if (_options.logFirstFrame && !_firstFrameLogged && fern::Director::getInstance()->getTotalFrames() > 0) {
        // Asks the system directly, since host::Clock may be the manual clock and would not show
        // real launch time.
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        host::log("first frame drawn at %lld.%06ld s", static_cast<long long>(wall.tv_sec),
                  wall.tv_nsec / 1000);
        _firstFrameLogged = true;
    }
    // One step a frame at most, each its delay after the one before (a screenshot itself takes time).
    if (_nextStep < _steps.size() && now() - _lastStepSeconds >= _steps[_nextStep].delay) {
        const Step& step = _steps[_nextStep++];
        step.action();
        // A queued touch is handled in the next pass, so its cost belongs to the frame after this
        // one.
        if (_frameCpuLog) _frameCpuLog->noteForNextFrame(step.what);
        _lastStepSeconds = now();
    }
    // The run ends once its frames are done and so is the script.
    if (_options.frames && _frame >= _options.frames && _nextStep == _steps.size() &&
        (_firstFrameLogged || !_options.logFirstFrame)) {
        // With "--frames 60" and a script, the run goes well past 60 frames: the delays add up to
        // 5.6 s, about 336 frames of 1/60 s.
        _link->invalidate();
        host::RunLoop::main().stop();
    }
    // The script's own work (a screenshot, the log line) is not the game's.
    if (_frameCpuLog) _frameCpuLog->resume();
}

void GameRunScript::screenshot(const char* name) {
    const std::string path = _options.screenshotDirectory + "/" + name;
    // A failed shot is not retried and not counted, so screenshotsWritten() stays false for the
    // run.
    if (!writeFramePNG(path)) return;
    ++_screenshotsWritten;
    host::log("screenshot: %s", path.c_str());
}

host::Point GameRunScript::screenPointForDesignPoint(const fern::Vec2& point) {
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    if (!glview) return {point.x, point.y};
    const fern::Rect& viewport = glview->getViewPortRect();
    const fern::Size& frame = glview->getFrameSize();
    const double scale = host::Screen::main().scale();
    const double pixelX = point.x * glview->getScaleX() + viewport.origin.x;
    // Design points count up from the bottom, screen points down from the top. With a 960-pixel
    // frame, a scale of 2 and no viewport offset, y = 200 lies 400 pixels from the bottom and 560
    // from the top; a screen scale of 2 makes that 280 points.
    const double pixelYFromTop = frame.height - (point.y * glview->getScaleY() + viewport.origin.y);
    return {pixelX / scale, pixelYFromTop / scale};
}

void GameRunScript::touch(TouchPhase phase, const fern::Vec2& designPoint) {
    const host::Point point = screenPointForDesignPoint(designPoint);
    const host::Size screen = host::Screen::main().bounds().size;
    SDL_Event event{};
    event.type = phase == TouchPhase::Began   ? SDL_FINGERDOWN
                 : phase == TouchPhase::Moved ? SDL_FINGERMOTION
                                              : SDL_FINGERUP;
    event.tfinger.touchId = 1;
    // The same ids in every phase make began, moved and ended one finger's gesture.
    event.tfinger.fingerId = 1;
    // SDL wants finger positions as fractions of the window: x = 160 on a screen 320 points wide
    // becomes 0.5.
    event.tfinger.x = static_cast<float>(point.x / screen.width);
    event.tfinger.y = static_cast<float>(point.y / screen.height);
    event.tfinger.pressure = 1;
    if (SDL_PushEvent(&event) < 0) host::log("cannot queue a touch: %s", SDL_GetError());
}

bool GameRunScript::writeFramePNG(const std::string& path) {
    fern::GLView* glview = fern::Director::getInstance()->getOpenGLView();
    if (!glview) {
        host::log("no GL view to take a screenshot of");
        return false;
    }
    const int width = static_cast<int>(glview->getFrameSize().width);
    const int height = static_cast<int>(glview->getFrameSize().height);
    if (width <= 0 || height <= 0) return false;
    // Casting the first factor makes the whole product size_t, so a large frame cannot overflow
    // int.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    // Rows come without padding, which the width * 4 stride in the writing loop relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        host::log("cannot read the frame for %s", path.c_str());
        return false;
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        host::log("cannot write %s", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Kept across libpng's error jump.
    volatile bool written = false;
    // On an error libpng jumps back here with a non-zero value, which skips the block and leaves
    // written false. The pixel buffer is built before this point, so the jump passes over no C++
    // destructor.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // GL's rows run bottom-up.
        for (int row = height - 1; row >= 0; --row) {
            png_write_row(png, pixels.data() + static_cast<size_t>(row) * width * 4);
        }
        png_write_end(png, nullptr);
        written = true;
    }
    // Reached on success and failure alike; libpng accepts null structures here, so a failed
    // creation needs no branch of its own.
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts because buffered data may reach the disk only now.
    written = std::fclose(file) == 0 && written;
    if (!written) host::log("cannot write %s", path.c_str());
    return written;
}
